/*
 * Draws an emblem's alpha into a float mask, pushes copies of that mask downwards by a per-pixel
 * distance, blurs them and composes the result into one ARGB image for the layer. The layer's
 * position has to be set before the mask is drawn, because the mask is placed relative to it.
 * Mask, displaced copies and blurs share one w by h row-major grid, so a single index addresses
 * the same pixel in each. The blur is a plain function on such a grid and keeps no state.
 */
#include "editor/EmblemLight.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float unit = CarvedLayer::pixelsPerUnit;
constexpr float margin = 4.5f;

std::vector<float> kernelFor (float sigma)
{
    // Three sigmas hold nearly all of a Gaussian. A sigma of 1.44 gives a radius of 5 and 11
    // weights; sigma must be above 0, or the single weight becomes 0/0.
    const auto radius = (int) std::ceil (3.0f * sigma);
    std::vector<float> k ((size_t) (2 * radius + 1));
    float sum = 0.0f;
    for (int i = -radius; i <= radius; ++i)
        sum += k[(size_t) (i + radius)] = std::exp (-(float) (i * i) / (2.0f * sigma * sigma));
    // Dividing by the sum makes the weights total 1, so a blur keeps the level of flat areas
    // despite the cut tails.
    for (auto& weight : k)
        weight /= sum;
    return k;
}

// A field sampled at a fractional row of one column, rows outside the field counting as 0.
struct Field
{
    // Held by reference, so the vector must outlive the Field.
    const std::vector<float>& values;
    int w, h;

    float at (int column, int row) const noexcept
    {
        // Only the row is range-checked; callers must pass a column in 0 to w - 1.
        return row < 0 || row >= h ? 0.0f : values[(size_t) row * (size_t) w + (size_t) column];
    }

    float atRow (int column, float row) const noexcept
    {
        // floor, not truncation, keeps rows above the top right: row -0.25 blends row -1 (0) by
        // 0.25 with row 0 by 0.75.
        const auto r0 = (int) std::floor (row);
        const auto t = row - (float) r0;
        return at (column, r0) * (1.0f - t) + at (column, r0 + 1) * t;
    }
};

std::vector<float> silhouetteOf (const juce::Image& emblem, juce::Rectangle<float> target,
                                 const CarvedLayer& layer, int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        // Translation comes first, then scaling, so the target's left edge lands margin * unit
        // pixels into the image.
        g.addTransform (juce::AffineTransform::translation (-layer.x, -layer.y).scaled (unit));
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (emblem, target, juce::RectanglePlacement::stretchToFit);
    }

    return alphaOf (image);
}

float bell (float v) noexcept
{
    // Far out on the tails exp would underflow (slowly) to what is 0 for a colour anyway.
    return v * v > 200.0f ? 0.0f : std::exp (-0.5f * v * v);
}
} // namespace

std::vector<float> gaussianBlur (const std::vector<float>& field, int w, int h, float sigma)
{
    const auto k = kernelFor (sigma);
    const auto radius = (int) (k.size() / 2);
    const auto width = (size_t) w;

    // Along the rows, through a copy of each row padded with zeros on both sides; each
    // kernel tap is then one multiply-add over a contiguous row.
    std::vector<float> rows (field.size()), padded (width + 2 * (size_t) radius);
    for (int y = 0; y < h; ++y)
    {
        std::copy_n (field.begin() + (std::ptrdiff_t) ((size_t) y * width), w, padded.begin() + radius);
        auto* out = rows.data() + (size_t) y * width;
        for (size_t tap = 0; tap < k.size(); ++tap)
        {
            const auto weight = k[tap];
            // Starting at `tap` lines padded[tap + x] up with source pixel x + tap - radius. The
            // padding stays zero because each row overwrites only the middle.
            const auto* in = padded.data() + tap;
            for (size_t x = 0; x < width; ++x)
                out[x] += weight * in[x];
        }
    }

    // Along the columns: each output row gathers the weighted rows around it.
    std::vector<float> blurred (field.size());
    for (int y = 0; y < h; ++y)
    {
        auto* out = blurred.data() + (size_t) y * width;
        // The range is cut to rows that exist: at y = 2 with radius 5 it starts at -2. Weights are
        // not rescaled, so missing rows count as 0.
        for (int i = std::max (-radius, -y); i <= std::min (radius, h - 1 - y); ++i)
        {
            const auto weight = k[(size_t) (i + radius)];
            const auto* in = rows.data() + (size_t) (y + i) * width;
            for (size_t x = 0; x < width; ++x)
                out[x] += weight * in[x];
        }
    }

    return blurred;
}

void renderEmblemLight (CarvedLayer& layer, const juce::Image& emblem, juce::Rectangle<float> target)
{
    // Cleared first, so an invalid emblem or empty target leaves no old image behind. The negated
    // comparison below also turns away NaN sizes.
    layer.setImage ({});
    if (!emblem.isValid() || !(target.getWidth() > 0.0f && target.getHeight() > 0.0f))
        return;

    layer.x = target.getX() - margin;
    layer.y = target.getY() - margin;
    layer.width = target.getWidth() + 2.0f * margin;
    layer.height = target.getHeight() + 2.0f * margin;
    const auto w = (int) std::ceil (unit * layer.width), h = (int) std::ceil (unit * layer.height);

    const auto m = silhouetteOf (emblem, target, layer, w, h);
    const Field mask{ m, w, h };

    // The silhouette moved down, most under the emblem's middle: `near` for the shadow,
    // `far` for the light spill. The offsets depend on the row they land on, so a few
    // fixed-point steps find the row each pixel reads from.
    std::vector<float> nearCopy (m.size()), farCopy (m.size()), weight (m.size());
    const auto depth = [&] (float row, float bx) // how strongly a row is displaced, 0.72 .. 1 times bx
    {
        // v is 0 for a row 52 % down the target, where bell gives 1 and the displacement is
        // greatest.
        const auto v = (((row + 0.5f) / unit + layer.y - target.getY()) / target.getHeight() - 0.52f) / 0.28f;
        return (0.72f + 0.28f * bell (v)) * bx;
    };
    const auto rowOffset = [&] (float row, float bx, float base)
    { return (depth (row, bx) * 1.1f + base) * unit; };

    for (int x = 0; x < w; ++x)
    {
        const auto u = (((float) x + 0.5f) / unit + layer.x - target.getX()) / target.getWidth() - 0.5f;
        const auto bx = bell (u / 0.32f);

        for (int y = 0; y < h; ++y)
        {
            // Starting guesses are the offsets for bx = 0: 1.05 and 1.35 units at 8 pixels each.
            auto g = (float) y - 8.4f, f = (float) y - 10.8f;
            for (int step = 0; step < 4; ++step)
            {
                const auto nextG = (float) y - rowOffset (g, bx, 1.05f);
                f = (float) y - rowOffset (f, bx, 1.35f);
                g = nextG;
            }

            const auto i = (size_t) y * (size_t) w + (size_t) x;
            nearCopy[i] = mask.atRow (x, g);
            farCopy[i] = mask.atRow (x, f);
            // Reused below as the blend from the narrower to the wider blur, so the shadow is
            // softest where it is displaced furthest.
            weight[i] = depth (g, bx);
        }
    }

    const auto maskSoft = gaussianBlur (m, w, h, 0.18f * unit);
    const auto nearSoft = gaussianBlur (nearCopy, w, h, 0.43f * unit);
    const auto nearWide = gaussianBlur (nearCopy, w, h, 0.6f * unit);
    const auto farSoft = gaussianBlur (farCopy, w, h, 0.6f * unit);
    const Field soft{ maskSoft, w, h };

    juce::Image light (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    {
        juce::Image::BitmapData out (light, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto i = (size_t) y * (size_t) w + (size_t) x;
                const auto k = soft.atRow (x, (float) y - 1.28f);
                const auto nearShade = nearSoft[i] + (nearWide[i] - nearSoft[i]) * weight[i];
                // Two shadows combine like stacked filters: both at full strength give 1 - 0.68 *
                // 0.68 = 0.54, not 0.64. The last factor removes the shadow under the emblem.
                const auto shadow = (1.0f - (1.0f - 0.32f * nearShade) * (1.0f - 0.32f * k)) * (1.0f - m[i]);
                const auto spill = (1.0f - k) * (1.0f - m[i]) * 0.065f * farSoft[i];
                // Spill lies over a black shadow, so only spill adds colour. With spill 0.05 and
                // shadow 0.2, alpha is 0.24 and red 0.72 * 0.05 / 0.24 = 0.15.
                const auto alpha = (1.0f - spill) * shadow + spill;

                // Also guards the divisions by alpha; skipped pixels stay transparent.
                if (alpha >= 0.001f)
                    out.setPixelColour (x, y,
                                        juce::Colour::fromFloatRGBA (0.72f * spill / alpha,
                                                                     0.38f * spill / alpha,
                                                                     0.065f * spill / alpha, alpha));
            }
    }

    layer.setImage (light);
}
