/*
 * Paints the amber and charcoal artwork pixel by pixel and encodes it as PNG. The panel is layered
 * noise, an orb is a dome worked out from a formula, and a carved letter goes from path to
 * coverage, to distance from its edge, to a height field whose slopes give the normals to shade.
 * Letters and orbs share one lamp and one set of tone roles. Colours stay unclamped floats until
 * setPixel turns them into bytes, so highlights can add up freely before that. Noise depends on
 * the seed and the position alone, so a render can be repeated.
 */
#include "Photos.h"

#include "Noise.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace artgen
{
namespace
{
    // Channels may go above 1 while light is being added up; toByte does the clamping.
    struct Rgb
    {
        float r = 0, g = 0, b = 0;

        Rgb operator+ (Rgb o) const noexcept { return { r + o.r, g + o.g, b + o.b }; }
        Rgb operator* (float k) const noexcept { return { r * k, g * k, b * k }; }
        Rgb operator* (Rgb o) const noexcept { return { r * o.r, g * o.g, b * o.b }; }
    };

    // Returns a at t = 0 and b at t = 1. The difference is written with a factor of -1 because Rgb
    // has no minus operator, and t is not clamped here.
    Rgb mix (Rgb a, Rgb b, float t) noexcept
    {
        return a + (b + a * -1.0f) * t;
    }

    float clamp01 (float x) noexcept
    {
        return std::clamp (x, 0.0f, 1.0f);
    }

    // Rises from 0 at e0 to 1 at e1 with no slope at either end, and stays flat beyond them. The
    // two edges must differ, as their distance is the divisor. Halfway between them the result is
    // 0.5.
    float smoothStep (float e0, float e1, float x) noexcept
    {
        const auto t = clamp01 ((x - e0) / (e1 - e0));
        return t * t * (3.0f - 2.0f * t);
    }

    // Follows the image: x to the right, y downwards, z towards the viewer. normalised divides by
    // the length, so the vector must not be zero; callers here ensure that with a positive z.
    struct Vec3
    {
        float x, y, z;

        Vec3 normalised() const noexcept
        {
            const auto len = std::sqrt (x * x + y * y + z * z);
            return { x / len, y / len, z / len };
        }

        float dot (Vec3 o) const noexcept { return x * o.x + y * o.y + z * o.z; }
    };

    // One key light from the upper left, slightly in front; the viewer looks straight on.
    const Vec3 keyLight = Vec3{ -0.52f, -0.62f, 0.59f }.normalised();
    // Halfway between the lamp and the viewer at (0, 0, 1), for the highlights. Adding 1 to z
    // gives the right direction only because keyLight has unit length, and keyLight must be
    // defined above so that it is initialised first.
    const Vec3 halfVector = Vec3{ keyLight.x, keyLight.y, keyLight.z + 1.0f }.normalised();

    // Clamps before scaling, so a bright highlight ends at 255 and does not wrap around. Rounds to
    // the nearest byte: 0.5 gives 127.5 and so 128.
    juce::uint8 toByte (float v) noexcept
    {
        return static_cast<juce::uint8> (std::lround (clamp01 (v) * 255.0f));
    }

    void setPixel (juce::Image::BitmapData& bits, int x, int y, Rgb c, float alpha = 1.0f)
    {
        bits.setPixelColour (x, y, juce::Colour (toByte (c.r), toByte (c.g), toByte (c.b), toByte (alpha)));
    }

    // Squared Euclidean distance transform along one line (Felzenszwalb and Huttenlocher).
    void distanceLine (const std::vector<float>& f, std::vector<float>& d, int n, std::vector<int>& v,
                       std::vector<float>& z)
    {
        constexpr auto inf = std::numeric_limits<float>::infinity();
        // v[0..k] holds the positions of the parabolas that form the lower envelope, and parabola
        // v[k] is the lowest from z[k] to z[k + 1]. That is why z needs one entry more than the
        // line has pixels.
        int k = 0;
        v[0] = 0;
        z[0] = -inf;
        z[1] = inf;

        for (int q = 1; q < n; ++q)
        {
            auto s = 0.0f;

            for (;;)
            {
                const auto p = v[static_cast<size_t> (k)];
                // Where the parabolas rooted at q and p cross. With p = 0, f[p] = 0, q = 4 and
                // f[q] = 9, s is (9 + 16) / 8 = 3.125: p is lower to the left of it, q to the
                // right.
                s = ((f[static_cast<size_t> (q)] + static_cast<float> (q * q)) -
                     (f[static_cast<size_t> (p)] + static_cast<float> (p * p))) /
                    static_cast<float> (2 * q - 2 * p);

                // A crossing at or before the start of the last parabola's range means q hides
                // that parabola completely, so it is dropped and q is tried against the one
                // before. The test for k == 0 keeps the index from going below zero.
                if (s > z[static_cast<size_t> (k)] || k == 0)
                    break;

                --k;
            }

            if (s <= z[static_cast<size_t> (k)] && k == 0)
            {
                v[0] = q;
                z[0] = -inf;
                z[1] = inf;
                continue;
            }

            ++k;
            v[static_cast<size_t> (k)] = q;
            z[static_cast<size_t> (k)] = s;
            // The infinite end closes the envelope, so the lookup below stops at the last parabola
            // without checking k.
            z[static_cast<size_t> (k) + 1] = inf;
        }

        // Since q only grows, k only moves forward, and the whole line is read off in linear time.
        k = 0;

        for (int q = 0; q < n; ++q)
        {
            while (z[static_cast<size_t> (k) + 1] < static_cast<float> (q))
                ++k;

            const auto p = v[static_cast<size_t> (k)];
            d[static_cast<size_t> (q)] = static_cast<float> ((q - p) * (q - p)) + f[static_cast<size_t> (p)];
        }
    }

    // Distance in pixels from every inside pixel to the nearest outside one (0 outside).
    std::vector<float> insideDistance (const std::vector<float>& coverage, int w, int h)
    {
        // Large but finite: with infinity, two neighbouring inside pixels would give infinity
        // minus infinity, a NaN, as their crossing. A shape with no outside pixel at all comes out
        // with distances of about 1e6.
        constexpr auto big = 1.0e12f;
        std::vector<float> grid (coverage.size());

        for (size_t i = 0; i < grid.size(); ++i)
            grid[i] = coverage[i] >= 0.5f ? big : 0.0f;

        // The work buffers serve columns and rows alike, so they are sized for the longer side.
        const auto n = static_cast<size_t> (std::max (w, h));
        std::vector<float> f (n), d (n), z (n + 1);
        std::vector<int> v (n);

        // Columns first, leaving squared distances within each column; the row pass then adds the
        // squared horizontal offset. An outside pixel 3 columns and 4 rows away gives 16 here, 16
        // + 9 = 25 after the rows, and 5 after the root. The root has to wait for the second pass,
        // which needs squares.
        for (int x = 0; x < w; ++x)
        {
            for (int y = 0; y < h; ++y)
                f[static_cast<size_t> (y)] = grid[static_cast<size_t> (y * w + x)];

            distanceLine (f, d, h, v, z);

            for (int y = 0; y < h; ++y)
                grid[static_cast<size_t> (y * w + x)] = d[static_cast<size_t> (y)];
        }

        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
                f[static_cast<size_t> (x)] = grid[static_cast<size_t> (y * w + x)];

            distanceLine (f, d, w, v, z);

            for (int x = 0; x < w; ++x)
                grid[static_cast<size_t> (y * w + x)] = std::sqrt (d[static_cast<size_t> (x)]);
        }

        return grid;
    }

    // Averages a square of 2 * radius + 1 pixels a side as a row pass followed by a column pass:
    // radius 3 covers 49 pixels with 14 reads. Beyond the border the edge pixel is repeated, so
    // the divisor stays the same everywhere and a flat area stays flat.
    std::vector<float> boxBlur (const std::vector<float>& src, int w, int h, int radius)
    {
        std::vector<float> tmp (src.size()), out (src.size());
        const auto norm = 1.0f / static_cast<float> (2 * radius + 1);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                float sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += src[static_cast<size_t> (y * w + std::clamp (x + k, 0, w - 1))];
                tmp[static_cast<size_t> (y * w + x)] = sum * norm;
            }

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                float sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += tmp[static_cast<size_t> (std::clamp (y + k, 0, h - 1) * w + x)];
                out[static_cast<size_t> (y * w + x)] = sum * norm;
            }

        return out;
    }

    // Gives the antialiased share of each pixel the shape covers, 0 to 1, row by row with index y
    // * w + x, the layout the other grids use too.
    std::vector<float> rasterise (const juce::Path& shape, int w, int h)
    {
        juce::Image mask (juce::Image::SingleChannel, w, h, true);
        {
            // The block ends the drawing context before the pixels are read, so all drawing has
            // reached the mask.
            juce::Graphics g (mask);
            g.setColour (juce::Colours::white);
            g.fillPath (shape);
        }

        std::vector<float> coverage (static_cast<size_t> (w * h));
        const juce::Image::BitmapData bits (mask, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                coverage[static_cast<size_t> (y * w + x)] = bits.getPixelColour (x, y).getFloatAlpha();

        return coverage;
    }

    // Letter outlines in a unit square, drawn as bold chiselled capitals.
    juce::Path glyphOutlineInUnitSquare (Glyph glyph)
    {
        juce::Path p;

        switch (glyph)
        {
            case Glyph::v:
                p.startNewSubPath (0.03f, 0.05f);
                p.lineTo (0.355f, 0.05f);
                p.lineTo (0.5f, 0.565f);
                p.lineTo (0.645f, 0.05f);
                p.lineTo (0.97f, 0.05f);
                p.lineTo (0.625f, 0.95f);
                p.lineTo (0.375f, 0.95f);
                p.closeSubPath();
                break;

            case Glyph::k:
                p.startNewSubPath (0.08f, 0.05f);
                p.lineTo (0.36f, 0.05f);
                p.lineTo (0.36f, 0.4f);
                p.lineTo (0.63f, 0.05f);
                p.lineTo (0.95f, 0.05f);
                p.lineTo (0.6f, 0.47f);
                p.lineTo (0.97f, 0.95f);
                p.lineTo (0.64f, 0.95f);
                p.lineTo (0.36f, 0.6f);
                p.lineTo (0.36f, 0.95f);
                p.lineTo (0.08f, 0.95f);
                p.closeSubPath();
                break;

            case Glyph::o:
                // The inner ellipse becomes a hole only through the even-odd rule set below. Code
                // that copies or rebuilds this path must carry the rule along.
                p.addEllipse (0.04f, 0.04f, 0.92f, 0.92f);
                p.addEllipse (0.31f, 0.27f, 0.38f, 0.46f);
                p.setUsingNonZeroWinding (false);
                break;
        }

        return p;
    }

    // The brace lists in renderOrb rely on the order deep, body, bright. Carved letters use the
    // defaults, with bright at thin edges and deep in the thickest parts; an orb runs from deep at
    // the rim to body in the middle and keeps bright for glow and reflections.
    struct AmberTones
    {
        Rgb deep{ 0.30f, 0.075f, 0.008f };
        Rgb body{ 0.80f, 0.36f, 0.035f };
        Rgb bright{ 1.0f, 0.74f, 0.26f };
    };

    // Shades one pixel of a polished amber surface with normal n, material
    // thickness t (0 at a thin edge, 1 at the thickest) and inner structure k (0..1).
    Rgb shadeAmber (Vec3 n, float t, float cloud, const AmberTones& tones)
    {
        // Both are cosines, cut off at 0 so that a face turned away takes no light instead of
        // negative light.
        const auto diffuse = std::max (n.dot (keyLight), 0.0f);
        const auto facing = std::max (n.z, 0.0f);

        // Light travels further through thick parts: they are deeper and redder.
        auto colour = mix (mix (tones.bright, tones.body, smoothStep (0.0f, 0.55f, t)), tones.deep,
                           smoothStep (0.45f, 1.0f, t) * 0.85f);
        // The lamp factor runs from 0.3 in shadow to 1.25 in full light. A cloud value of 0.5
        // leaves the colour as it is, and the extremes change it by 18 percent either way.
        colour = colour * (0.3f + 0.95f * diffuse) * (0.82f + 0.36f * cloud);

        // Light scattered inside leaves through the faces turned from the lamp.
        colour = colour + tones.body * ((1.0f - diffuse) * (1.0f - diffuse) * 0.22f * (1.0f - 0.5f * t));

        // Two highlights in one: a tight, strong one and a broad, faint sheen. Where nh is 0.95
        // the tight one has dropped to about 0.004 while the sheen still gives about 0.06.
        const auto nh = std::max (n.dot (halfVector), 0.0f);
        const auto specular = std::pow (nh, 110.0f) * 1.25f + std::pow (nh, 18.0f) * 0.16f;
        const auto fresnel = std::pow (1.0f - facing, 4.0f) * 0.22f;

        return colour + Rgb{ 1.0f, 0.95f, 0.86f } * specular + Rgb{ 0.9f, 0.6f, 0.3f } * fresnel;
    }

    // The image is a shared handle, so the pixels written here are the caller's own;
    // renderGemstoneStrip relies on that and ignores the returned image. Every pixel of the image
    // is overwritten, including those outside the area.
    juce::Image renderGlyphInto (juce::Image image, juce::Rectangle<float> area, Glyph glyph,
                                 juce::uint32 seed, bool onBlack)
    {
        const auto w = image.getWidth(), h = image.getHeight();
        auto outline = glyphOutlineInUnitSquare (glyph);
        outline.applyTransform (juce::AffineTransform::scale (area.getWidth(), area.getHeight())
                                    .translated (area.getX(), area.getY()));
        // The winding rule is noted before the corners are rounded and set again afterwards,
        // because rounding builds a new path. Under the non-zero rule the o would lose its hole.
        const auto evenOdd = !outline.isUsingNonZeroWinding();
        outline = outline.createPathWithRoundedCorners (area.getWidth() * 0.018f);
        outline.setUsingNonZeroWinding (!evenOdd);

        const auto coverage = rasterise (outline, w, h);
        const auto distance = insideDistance (coverage, w, h);

        // Chisel height: rises at 40 degrees from the edge to the ridge along the
        // middle of each stroke, so every stroke shows two lit and shaded facets.
        const auto bevel = std::min (area.getWidth(), area.getHeight()) * 0.2f;
        std::vector<float> height (distance.size());

        // The height grows by 1.1 per pixel from the edge and is capped at the bevel. For a 100
        // pixel area the bevel is 20: a pixel 5 in from the edge gets 5.5, one 25 in gets 22, as
        // does all that lies deeper.
        for (size_t i = 0; i < height.size(); ++i)
            height[i] = std::min (distance[i], bevel) * 1.1f;

        // Softens the ridge and the pixel steps in the distances, which would otherwise show as
        // jagged jumps in the normals. The radius is in pixels and does not grow with the image.
        height = boxBlur (height, w, h, 3);

        const AmberTones tones;
        const auto scale = std::min (area.getWidth(), area.getHeight());
        juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                const auto i = static_cast<size_t> (y * w + x);
                const auto alpha = coverage[i];

                // Uncovered pixels are filled in here, so the shading below runs for the letter
                // and its soft edge alone.
                if (alpha <= 0.0f)
                {
                    if (onBlack)
                        setPixel (bits, x, y, {});
                    else
                        bits.setPixelColour (x, y, juce::Colours::transparentBlack);
                    continue;
                }

                const auto at = [&] (int xx, int yy) {
                    return height[static_cast<size_t> (std::clamp (yy, 0, h - 1) * w +
                                                       std::clamp (xx, 0, w - 1))];
                };

                // Slopes are taken across two pixels, hence the half. A height of 4.4 on the left
                // and 6.6 on the right gives gx = 1.1 and a normal of about (-0.74, 0, 0.67),
                // which faces left, towards the lamp.
                const auto gx = (at (x + 1, y) - at (x - 1, y)) * 0.5f;
                const auto gy = (at (x, y + 1) - at (x, y - 1)) * 0.5f;
                const auto n = Vec3{ -gx, -gy, 1.0f }.normalised();
                const auto t = clamp01 (distance[i] / (0.14f * scale)); // material thickness

                // Measured in units of the area's shorter side, so clouds and specks keep their
                // size relative to the letter at any resolution.
                const auto fx = static_cast<float> (x) / scale, fy = static_cast<float> (y) / scale;
                const auto cloud = fbm (fx * 5.0f, fy * 5.0f, 5, seed);
                auto colour = shadeAmber (n, t, cloud, tones);

                // Specks trapped in the resin, only in the thicker parts.
                const auto speck = specks (fx * 40.0f, fy * 40.0f, 0.06f, 0.2f, seed + 77U);
                colour = colour * (1.0f - 0.5f * speck * t);

                // Refraction darkens a thin line along the outline.
                const auto edge = smoothStep (0.0f, scale * 0.012f, distance[i]);
                colour = colour * (0.55f + 0.45f * edge);

                // An image on black has the coverage multiplied into the colour. With transparency
                // the colour stays at full strength and alpha carries the coverage; doing both
                // would leave a dark fringe.
                if (onBlack)
                    setPixel (bits, x, y, colour * alpha);
                else
                    setPixel (bits, x, y, colour, alpha);
            }
        }

        return image;
    }
} // namespace

// The plain outline in the unit square, before the rounding that the rendered letters get. The o
// comes with its even-odd rule.
juce::Path glyphShape (Glyph glyph)
{
    return glyphOutlineInUnitSquare (glyph);
}

juce::Image renderPanelTexture (int width, int height, juce::uint32 seed)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
    // Noise coordinates are divided by this, so the larger patterns keep their proportions at
    // other widths. The fine grain and the glints hash the pixel indices and stay one pixel in
    // size.
    const auto scale = static_cast<float> (width) / 1289.0f;

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto u = static_cast<float> (x) / static_cast<float> (width);
            const auto v = static_cast<float> (y) / static_cast<float> (height);
            const auto px = static_cast<float> (x) / scale, py = static_cast<float> (y) / scale;

            // The panel's own light: brighter at the top, falling off towards the bottom.
            auto level = 0.148f + (0.088f - 0.148f) * std::pow (v, 0.85f);

            // Taking off 0.5 centres each noise around zero, so it varies the level without
            // shifting its average much. The layers go from broad patches to small grain, and
            // fibre is stretched sideways, 46 units against 2.6. The seed offsets keep the
            // patterns independent.
            const auto mottle = fbm (px / 210.0f, py / 210.0f, 5, seed) - 0.5f;
            const auto grain = fbm (px / 5.5f, py / 5.5f, 3, seed + 11U) - 0.5f;
            const auto fibre = fbm (px / 46.0f, py / 2.6f, 3, seed + 23U) - 0.5f;
            const auto fine = unitHash (x, y, seed + 31U) - 0.5f;

            // Scaling the level keeps the contrast in proportion between the bright top and the
            // dark bottom: the three layers together move it by about 24 percent at most.
            level *= 1.0f + 0.18f * mottle + 0.22f * grain + 0.08f * fibre;
            level += 0.016f * fine;

            // Rare mineral glints in the charcoal.
            const auto glint = unitHash (x, y, seed + 43U);
            // About 0.15 percent of the pixels pass, some 2,400 on a 1289 by 1220 panel. The
            // brightness comes from a separate hash, since the glint value itself is nearly the
            // same for all that pass.
            if (glint > 0.9985f)
                level += 0.02f + 0.03f * unitHash (y, x, seed + 47U);

            const auto du = u - 0.5f, dv = v - 0.42f;
            // Darkens away from a point slightly above the centre, reaching about 9 percent in the
            // bottom corners.
            level *= 1.0f - 0.16f * (du * du + dv * dv);

            setPixel (bits, x, y, Rgb{ level * 0.965f, level * 1.0f, level * 1.05f });
        }
    }

    return image;
}

juce::Image renderOrb (int size, OrbStyle style, juce::uint32 seed)
{
    const auto onBlack = style != OrbStyle::naturalAmber;
    const auto natural = style == OrbStyle::naturalAmber;
    // Cleared on creation, which the loop relies on: for natural amber it skips the pixels outside
    // the orb and leaves them transparent.
    juce::Image image (onBlack ? juce::Image::RGB : juce::Image::ARGB, size, size, true);
    juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);

    // Rim, body and glow colours of the resin.
    AmberTones tones{ { 0.40f, 0.11f, 0.006f }, { 0.90f, 0.45f, 0.045f }, { 1.0f, 0.78f, 0.34f } };
    if (style == OrbStyle::castOrange)
        tones = { { 0.45f, 0.10f, 0.0f }, { 0.98f, 0.42f, 0.02f }, { 1.0f, 0.66f, 0.2f } };
    else if (style == OrbStyle::castHoney)
        tones = { { 0.50f, 0.24f, 0.03f }, { 0.95f, 0.66f, 0.2f }, { 1.0f, 0.88f, 0.52f } };

    // Leaves a margin for the soft rim: at size 256 the radius is about 122.4 and the margin about
    // 5.6 pixels.
    const auto radius = static_cast<float> (size) * 0.478f;
    const auto centre = static_cast<float> (size) * 0.5f;

    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            // The half pixel samples at pixel centres, which keeps the orb symmetrical. From here
            // on, positions are in units of the radius.
            const auto dx = (static_cast<float> (x) + 0.5f - centre) / radius;
            const auto dy = (static_cast<float> (y) + 0.5f - centre) / radius;
            const auto r = std::sqrt (dx * dx + dy * dy);
            // Coverage is one half exactly on the rim and goes from 1 to 0 over 1.3 pixels,
            // whatever the size of the orb.
            const auto alpha = clamp01 ((1.0f - r) * radius / 1.3f + 0.5f);

            if (alpha <= 0.0f)
            {
                if (onBlack)
                    setPixel (bits, x, y, {});
                continue;
            }

            // A domed cabochon: a sphere, flattened a little so the face reads as a button.
            const auto rr = std::min (r, 0.9995f);
            // Pixels of the soft rim can have r above 1, where the root would be NaN. The cap on
            // rr keeps nz at about 0.03 or more, so the normal stays well defined.
            const auto nz = std::sqrt (1.0f - rr * rr);
            const auto n = Vec3{ dx, dy, nz * 1.25f }.normalised();
            const auto depth = std::pow (nz, 0.6f); // path length of light through the resin

            // Resin lets the light through: the body glows, deepening towards the rim
            // where the light travels furthest, and gathers into a warm caustic on
            // the side away from the lamp.
            auto colour = mix (tones.deep, tones.body, smoothStep (0.05f, 0.8f, depth));
            // Seen against the dark room above, the upper half looks deeper.
            colour = mix (colour, tones.deep, 0.3f * smoothStep (0.1f, 0.9f, -(dx + 1.4f * dy) * 0.5f));

            auto glow = 0.0f; // light scattered inside the resin, added after the surface shading
            if (natural)
            {
                // Flow bands bent by turbulence, and clouded patches of trapped moisture.
                const auto warp = fbm (dx * 1.6f + 3.0f, dy * 1.6f, 4, seed);
                // The noise shifts the phase by up to about 14 radians, more than two full waves,
                // which bends the straight bands into swirls.
                const auto bands = 0.5f + 0.5f * std::sin ((dx * 0.9f + dy * 2.2f + warp * 4.5f) * 3.1f);
                const auto haze = fbm (dx * 2.8f, dy * 2.8f + 7.0f, 5, seed + 5U);
                colour = mix (colour, tones.deep, 0.22f * bands * smoothStep (0.35f, 0.75f, haze));
                glow += 0.16f * smoothStep (0.5f, 0.8f, haze) * depth;

                // Specks darken the body while the bubbles below add to the glow. The bubbles have
                // their own grid, offset and seed, so the two do not line up.
                const auto speck = specks (dx * 22.0f, dy * 22.0f, 0.014f, 0.24f, seed + 13U);
                colour = colour * (1.0f - 0.55f * speck * depth);

                const auto bubble = specks (dx * 30.0f + 9.0f, dy * 30.0f, 0.01f, 0.32f, seed + 17U);
                glow += 0.4f * bubble * depth;
            }
            else
            {
                colour = colour * (0.94f + 0.12f * fbm (dx * 2.0f, dy * 2.0f, 3, seed + 9U));
            }

            const auto diffuse = std::max (n.dot (keyLight), 0.0f);
            // The second factor dims the rim to 0.4 of its colour and has no effect once nz
            // reaches 0.55.
            colour = colour * (0.6f + 0.45f * diffuse) * (0.4f + 0.6f * smoothStep (0.0f, 0.55f, nz));

            // The dome gathers the light it lets in into a warm caustic on the side away
            // from the lamp.
            const auto cx = dx - 0.26f, cy = dy - 0.34f;
            // Centred to the lower right, opposite the lamp, and down to about 37 percent at 0.55
            // radii from there. The last factor fades it out at the rim.
            glow += 0.5f * std::exp (-(cx * cx + cy * cy) / 0.3f) * smoothStep (0.0f, 0.4f, nz);
            // Added after the lamp factors above, so the glow is not dimmed where the surface lies
            // in shade.
            colour = colour + mix (tones.body, tones.bright, 0.6f) * (glow * (0.55f + 0.45f * depth));

            // Polish: a softbox window upper left, a small sharp hot spot inside it,
            // and a thin reflected rim light at the lower right.
            const auto bx = (dx + 0.33f) / 0.3f, by = (dy + 0.5f) / 0.15f;
            // The fourth power turns a soft blob into a window with a flat middle and a quick
            // edge: bx * bx + by * by of 0.5 gives 0.94, 1 gives 0.37 and 1.5 less than 0.01.
            const auto window = std::exp (-std::pow (bx * bx + by * by, 4.0f));
            const auto nh = std::max (n.dot (halfVector), 0.0f);
            const auto hot = std::pow (nh, 260.0f);
            // The product keeps the reflection to a narrow ring, and within the ring to the side
            // facing lower right.
            const auto rim =
                smoothStep (0.72f, 0.98f, r) * smoothStep (0.2f, 0.9f, (dx + dy) * 0.7071f + 0.3f);
            colour = colour + Rgb{ 1.0f, 0.95f, 0.86f } * (0.5f * window + 0.8f * hot) +
                     tones.bright * (0.22f * rim);

            if (onBlack)
                setPixel (bits, x, y, colour * alpha);
            else
                setPixel (bits, x, y, colour, alpha);
        }
    }

    return image;
}

juce::Image renderAmberGlyph (int width, int height, Glyph glyph, juce::uint32 seed)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    const auto margin = static_cast<float> (std::min (width, height)) * 0.02f;
    return renderGlyphInto (image, image.getBounds().toFloat().reduced (margin), glyph, seed, false);
}

juce::Image renderGemstoneStrip (int glyphSize, juce::uint32 seed)
{
    juce::Image strip (juce::Image::RGB, glyphSize * 3, glyphSize, true);
    juce::Graphics g (strip);
    const Glyph glyphs[]{ Glyph::v, Glyph::k, Glyph::o };

    for (int i = 0; i < 3; ++i)
    {
        // Each letter gets an image of its own because renderGlyphInto overwrites the whole image
        // it is given; drawn straight into the strip, it would wipe out the letters before it.
        juce::Image cell (juce::Image::RGB, glyphSize, glyphSize, true);
        const auto margin = static_cast<float> (glyphSize) * 0.09f;
        // A different seed for each letter, so the three do not share the same clouds and specks.
        renderGlyphInto (cell, cell.getBounds().toFloat().reduced (margin), glyphs[i],
                         seed + static_cast<juce::uint32> (i) * 101U, true);
        g.drawImageAt (cell, i * glyphSize, 0);
    }

    return strip;
}

juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    juce::PNGImageFormat png;
    png.writeImageToStream (image, out);
    // The stream may grow the block beyond what has been written; flushing trims it to the size of
    // the PNG before it is returned.
    out.flush();
    return block;
}

std::vector<OutputFile> renderAllPhotos()
{
    std::vector<OutputFile> files;
    // At a width of 1289 the texture's scale is exactly 1, so its noise sizes are in pixels here.
    files.push_back ({ "panel_charcoal_texture.png", renderPanelTexture (1289, 1220) });
    files.push_back ({ "lock_natural_amber.png", renderOrb (1254, OrbStyle::naturalAmber) });
    // Neither cast orb is drawn by the editor; small copies are enough.
    files.push_back ({ "lock_cast_kelvo.png", renderOrb (256, OrbStyle::castOrange) });
    files.push_back ({ "lock_cast_kelvo_honey.png", renderOrb (256, OrbStyle::castHoney) });

    // Rendered once and listed under two names, so both files show the same picture.
    const auto emblem = renderAmberGlyph (1225, 1284, Glyph::v);
    files.push_back ({ "logo_carved_amber.png", emblem });
    files.push_back ({ "kelvo_supplied_gem.png", emblem });
    files.push_back ({ "carved_gemstones.png", renderGemstoneStrip (724) });
    return files;
}
} // namespace artgen
