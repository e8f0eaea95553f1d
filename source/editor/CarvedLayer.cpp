/*
 * Turns a path into a shaded picture of grooves cut into a texture. renderCarvedLayer sets the
 * layer's corner and size, rasterises the shape into a coverage mask and turns that into signed
 * distances from the edge. The carving functions map distance to height, and height differences
 * between neighbouring pixels give the slope that is lit. The result goes through setImage, which
 * drawCarvedLayer relies on when it paints. Mask, distances and heights share one row-by-row grid,
 * so a single index addresses the same pixel in each.
 */
#include "editor/CarvedLayer.h"

#include <algorithm>
#include <cmath>

namespace carving
{
namespace
{
    float smoothStep (float t) noexcept
    {
        // Level at both ends, so walls and fades meet their neighbours without a crease. The
        // argument must already lie in 0 to 1, as both callers clamp it.
        return t * t * (3.0f - 2.0f * t);
    }

} // namespace

float wallProgress (float d, float wall) noexcept
{
    return smoothStep (std::clamp (std::max (d, 0.0f) / wall, 0.0f, 1.0f));
}

float surfaceHeight (float d, float wall) noexcept
{
    // Inside, the height runs from 0 at the edge down to -0.68 on the floor; halfway along a 0.32
    // wall (d = 0.16) it is -0.34.
    if (d >= 0.0f)
        return -0.68f * wallProgress (d, wall);

    // Outside, the lip is a bell curve that peaks at 0.018 where d = -0.12 and has dropped to
    // about 0.0066 at d = -0.32.
    const auto u = (d + 0.12f) / 0.2f;
    return 0.018f * std::exp (-u * u);
}

float edgeAlpha (float d) noexcept
{
    if (d >= 0.0f)
        return 1.0f;

    // Fades from clear at d = -0.55 to opaque at d = -0.33, so most of the lip hides the panel
    // beneath it.
    return smoothStep (std::clamp ((d + lipReach) / 0.22f, 0.0f, 1.0f));
}
} // namespace carving

namespace
{
constexpr float straightStep = 1.0f, diagonalStep = 1.414214f;

// One row of a chamfer pass: first what the finished row before it offers (the row
// above in the forward pass, below in the backward one), then the sweep along the row
// from the side already done. `step` is +1 for a left-to-right sweep, -1 for right-to-left.
void chamferRow (float* row, const float* done, int w, int step)
{
    // Null for the first row of a pass, which has no finished neighbour.
    if (done != nullptr)
    {
        for (int x = 0; x < w; ++x)
            row[x] = std::min (row[x], done[x] + straightStep);
        for (int x = 1; x < w; ++x)
            row[x] = std::min (row[x], done[x - 1] + diagonalStep);
        for (int x = 0; x + 1 < w; ++x)
            row[x] = std::min (row[x], done[x + 1] + diagonalStep);
    }

    // Comes after the loops above so that what they took from the finished row also spreads
    // sideways. Each step reads a value this sweep has just updated, so the direction matters.
    if (step > 0)
        for (int x = 1; x < w; ++x)
            row[x] = std::min (row[x], row[x - 1] + straightStep);
    else
        for (int x = w - 1; --x >= 0;)
            row[x] = std::min (row[x], row[x + 1] + straightStep);
}
} // namespace

std::vector<float> alphaOf (const juce::Image& image)
{
    const auto w = image.getWidth(), h = image.getHeight();
    std::vector<float> alpha ((size_t) w * (size_t) h);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha[(size_t) y * (size_t) w + (size_t) x] = pixels.getPixelColour (x, y).getFloatAlpha();
    return alpha;
}

void chamferDistanceTransform (std::vector<float>& v, int w, int h)
{
    const auto row = [&] (int y) { return v.data() + (size_t) y * (size_t) w; };

    // The forward pass carries distances downwards and the backward one upwards; both are needed
    // for a pixel to hear from seeds on every side. A seed 3 across and 1 down counts as 1.414 + 2
    // = 3.414.
    for (int y = 0; y < h; ++y)
        chamferRow (row (y), y > 0 ? row (y - 1) : nullptr, w, 1);

    for (int y = h; --y >= 0;)
        chamferRow (row (y), y + 1 < h ? row (y + 1) : nullptr, w, -1);
}

namespace
{
using namespace carving;

constexpr float unit = CarvedLayer::pixelsPerUnit;

// The shape's coverage at 8 pixels per unit, as alpha 0..1 per pixel.
std::vector<float> renderMask (const CarvedLayer& layer, const juce::Path& shape, juce::Rectangle<float> b,
                               int w, int h, bool boldRight)
{
    juce::Image mask (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    {
        juce::Graphics g (mask);
        // Moves the layer's corner to the origin before scaling, so the shape's left bound, 1.5
        // units in, lands on pixel 12.
        g.addTransform (juce::AffineTransform::translation (-layer.x, -layer.y).scaled (unit));
        g.setColour (juce::Colours::white);
        g.fillPath (shape);

        if (boldRight)
        {
            // The clip is in design units and takes whole numbers: for a shape at 10 that is 30
            // wide, 28.6 becomes 29. The stroke straddles the outline, adding 0.14 units outside
            // it.
            g.reduceClipRegion ((int) std::ceil (b.getX() + boldSplit * b.getWidth()),
                                (int) std::floor (b.getY()) - 1, (int) std::ceil (b.getWidth()),
                                (int) std::ceil (b.getHeight()) + 2);
            g.strokePath (shape, juce::PathStrokeType (0.28f, juce::PathStrokeType::mitered,
                                                       juce::PathStrokeType::butt));
        }
    }

    return alphaOf (mask);
}

// Signed distance to the shape's edge in design units: positive inside, negative outside.
std::vector<float> signedDistances (const std::vector<float>& mask, int w, int h)
{
    // 10000 pixels means "not reached yet". Pixels at least half covered count as inside and
    // become the seeds of toInside; the others seed toOutside.
    std::vector<float> toOutside (mask.size(), 10000.0f), toInside (mask.size(), 10000.0f);
    for (size_t i = 0; i < mask.size(); ++i)
        (mask[i] >= 128.0f / 255.0f ? toInside : toOutside)[i] = 0.0f;

    chamferDistanceTransform (toOutside, w, h);
    chamferDistanceTransform (toInside, w, h);

    // One of the two is zero at each pixel, so the difference carries the sign. Pixels beside the
    // edge get 0.125 or -0.125. If no pixel is half covered, all get -1250 and nothing is drawn.
    for (size_t i = 0; i < mask.size(); ++i)
        toOutside[i] = (toOutside[i] - toInside[i]) / unit;
    return toOutside;
}

// Reads the panel texture under the layer's pixels, as the panel draws it stretched: the
// texture column of each pixel column and the texture row of each pixel row, worked out once.
struct TextureSampler
{
    TextureSampler (const juce::Image& texture, juce::Rectangle<float> area, const CarvedLayer& layer, int w,
                    int h)
        : pixels (texture, juce::Image::BitmapData::readOnly)
    {
        const auto lookup = [] (float origin, int count, float start, float extent, int size)
        {
            std::vector<int> indices ((size_t) count);
            for (int i = 0; i < count; ++i)
            {
                // Uses the pixel's centre. The clamp below repeats the texture's border for pixels
                // beyond the area.
                const auto design = ((float) i + 0.5f) / unit + origin;
                indices[(size_t) i] =
                    std::clamp (juce::roundToInt ((design - start) / extent * (float) size), 0, size - 1);
            }
            return indices;
        };

        columns = lookup (layer.x, w, area.getX(), area.getWidth(), texture.getWidth());
        rows = lookup (layer.y, h, area.getY(), area.getHeight(), texture.getHeight());
    }

    juce::Colour at (int x, int y) const
    {
        return pixels.getPixelColour (columns[(size_t) x], rows[(size_t) y]);
    }

    const juce::Image::BitmapData pixels;
    std::vector<int> columns, rows;
};

float specular (float q) noexcept
{
    // q to the 28th power. A level surface gives q = 0.866025 and a power of about 0.0178, just
    // under the 0.018 taken off, so only tilted surfaces shine.
    const auto q2 = q * q, q4 = q2 * q2, q8 = q4 * q4, q16 = q8 * q8;
    return 0.25f * std::max (q16 * q8 * q4 - 0.018f, 0.0f);
}
} // namespace

void renderCarvedLayer (CarvedLayer& layer, const juce::Path& shape, const juce::Image& texture,
                        juce::Rectangle<float> textureArea, bool boldRight)
{
    // Cleared first, so that an early return can't leave an earlier picture behind.
    layer.setImage ({});
    if (shape.isEmpty() || !texture.isValid() || textureArea.isEmpty())
        return;

    const auto b = shape.getBounds();
    // The 1.5 unit margin leaves room for the lip, which reaches 0.55 out, and for the bold
    // stroke.
    layer.x = b.getX() - 1.5f;
    layer.y = b.getY() - 1.5f;
    layer.width = std::max (b.getWidth() + 3.0f, 0.0f);
    layer.height = std::max (b.getHeight() + 3.0f, 0.0f);
    const auto w = (int) std::ceil (unit * layer.width), h = (int) std::ceil (unit * layer.height);
    if (w < 3 || h < 3)
        return;

    const auto mask = renderMask (layer, shape, b, w, h, boldRight);
    const auto d = signedDistances (mask, w, h);
    const auto boldFrom = b.getX() + boldSplit * b.getWidth();
    const auto index = [w] (int x, int y) { return (size_t) y * (size_t) w + (size_t) x; };
    std::vector<bool> boldColumns ((size_t) w);
    for (int x = 0; x < w; ++x)
        boldColumns[(size_t) x] = boldRight && ((float) x + 0.5f) / unit + layer.x >= boldFrom;
    const auto isBold = [&] (int x) { return boldColumns[(size_t) x]; };

    // Filled completely before shading, because each pixel's slope needs the heights on all four
    // sides.
    std::vector<float> height (d.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            height[index (x, y)] = surfaceHeight (d[index (x, y)], isBold (x) ? boldWallWidth : wallWidth);

    juce::Image carved (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    {
        const TextureSampler surface (texture, textureArea, layer, w, h);
        juce::Image::BitmapData out (carved, juce::Image::BitmapData::writeOnly);

        // Skips the outermost pixels, which lack a neighbour; they stay transparent.
        for (int y = 1; y < h - 1; ++y)
        {
            const auto toolMarks = std::sin (57.0f * (((float) y + 0.5f) / unit + layer.y)) * 0.003f;
            // The mask four pixels, or half a unit, higher up, held at the top row.
            const auto* above = mask.data() + index (0, std::max (y - 4, 0));

            for (int x = 1; x < w - 1; ++x)
            {
                const auto i = index (x, y);
                if (d[i] < -lipReach)
                    continue;

                // The neighbours are two pixels, or 0.25 units, apart, hence the factor 4 for a
                // slope per unit.
                const auto gx = -(height[i + 1] - height[i - 1]) * 4.0f;
                const auto gy = -(height[i + (size_t) w] - height[i - (size_t) w]) * 4.0f;
                const auto len = std::sqrt (gx * gx + gy * gy + 1.0f);
                const auto ny = gy / len, nz = 1.0f / len;

                // y grows downwards, so a negative ny faces the top of the screen and is lit more.
                // Level ground gives 0.572 and a shade of exactly 1, keeping the texture's
                // brightness; a wall turned away falls to 0.48 at the least.
                const auto lit = std::max (0.572f * nz - 0.82f * ny, 0.0f);
                const auto shade = 0.52f * lit / 0.572f + 0.48f;
                const auto sp = specular (std::max (0.866025f * nz - 0.5f * ny, 0.0f));
                // Darkens covered pixels whose pixel above is uncovered, down to 0.78 under the
                // upper rim; deeper in, both are covered and it is 1.
                const auto occlusion = 1.0f - 0.22f * mask[i] * (1.0f - above[x]);

                const auto bold = isBold (x);
                const auto sm = wallProgress (d[i], bold ? boldWallWidth : wallWidth);
                // Rises with the wall from 1 at the edge to the full floor gain; halfway up the
                // ordinary wall it is 1.375.
                const auto gain = 1.0f + ((bold ? boldFloorGain : floorGain) - 1.0f) * sm;
                const auto grain = toolMarks * sm;

                const auto tex = surface.at (x, y);
                const auto channel = [&] (float c)
                { return std::clamp (c * shade * gain * occlusion + sp + grain, 0.0f, 1.0f); };

                out.setPixelColour (
                    x, y,
                    juce::Colour::fromFloatRGBA (channel (tex.getFloatRed()), channel (tex.getFloatGreen()),
                                                 channel (tex.getFloatBlue()), edgeAlpha (d[i])));
            }
        }
    }

    layer.setImage (carved);
}

void CarvedLayer::setImage (const juce::Image& rendered)
{
    // Replace both together: drawing tests the image but paints from the levels.
    image = rendered;
    levels = kelvo::ImageLevels (rendered);
}

void drawCarvedLayer (juce::Graphics& g, const CarvedLayer& layer)
{
    if (!layer.image.isValid())
        return;

    // The image's own extent: whole pixels at 8 per unit from the layer's corner.
    layer.levels.drawInto (g, { layer.x, layer.y, (float) layer.image.getWidth() / unit,
                                (float) layer.image.getHeight() / unit });
}
