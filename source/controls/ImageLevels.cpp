/*
 * Builds a chain of ever smaller copies of an image and draws from the one that suits the physical
 * size on screen. The constructor does all the scaling up front, so drawing only picks a level. An
 * invalid image leaves the chain empty, and drawing then does nothing.
 */
#include "controls/ImageLevels.h"

namespace kelvo
{
ImageLevels::ImageLevels (const juce::Image& image, int smallestSide)
{
    if (!image.isValid())
        return;

    levels.push_back (image.convertedToFormat (juce::Image::ARGB));

    // With a limit of 8, a 100 x 40 image yields 50 x 20 and 25 x 10, then stops because half of
    // 10 is below 8.
    while (juce::jmin (levels.back().getWidth(), levels.back().getHeight()) / 2 >= smallestSide)
        levels.push_back (halved (levels.back()));
}

const juce::Image& ImageLevels::full() const noexcept
{
    static const juce::Image none;
    return levels.empty() ? none : levels.front();
}

const juce::Image& ImageLevels::forWidth (float physicalWidth) const noexcept
{
    // Searches from the smallest level up: among widths 100, 50 and 25, a request for 30 gets 50.
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
        if ((float) level->getWidth() >= physicalWidth)
            return *level;

    return full();
}

void ImageLevels::drawInto (juce::Graphics& g, juce::Rectangle<float> area, float opacity) const
{
    if (levels.empty() || area.isEmpty())
        return;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (opacity);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (forWidth (area.getWidth() * scale), area, juce::RectanglePlacement::stretchToFit);
}

// The source must be ARGB, since its pixels are read as PixelARGB; the constructor converts before
// calling this.
juce::Image ImageLevels::halved (const juce::Image& source)
{
    const auto w = juce::jmax (1, source.getWidth() / 2), h = juce::jmax (1, source.getHeight() / 2);
    juce::Image result (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());

    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
    const auto maxX = source.getWidth() - 1, maxY = source.getHeight() - 1;

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Premultiplied channels average without darkening the soft edges.
            juce::uint32 sum[4]{};
            for (const auto& [dx, dy] : { std::pair{ 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } })
            {
                // The clamp matters only for a side of one pixel, which is then read twice. An odd
                // last row or column of a longer side is dropped.
                const auto* p = reinterpret_cast<const juce::PixelARGB*> (
                    in.getPixelPointer (juce::jmin (2 * x + dx, maxX), juce::jmin (2 * y + dy, maxY)));
                sum[0] += p->getAlpha();
                sum[1] += p->getRed();
                sum[2] += p->getGreen();
                sum[3] += p->getBlue();
            }

            auto* q = reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y));
            // Adding 2 rounds to nearest: a sum of 43 gives 11, not 10.
            q->setARGB ((juce::uint8) ((sum[0] + 2) / 4), (juce::uint8) ((sum[1] + 2) / 4),
                        (juce::uint8) ((sum[2] + 2) / 4), (juce::uint8) ((sum[3] + 2) / 4));
        }

    return result;
}
} // namespace kelvo
