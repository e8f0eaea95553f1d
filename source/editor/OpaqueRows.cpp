/*
 * Trims rows that are not fully opaque from both ends of an ARGB image, then accepts the remainder
 * only if it has no gap.
 */
#include "editor/OpaqueRows.h"

namespace kelvo
{
juce::Range<int> opaqueRows (const juce::Image& argb)
{
    if (!argb.isValid() || argb.getFormat() != juce::Image::ARGB)
        return {};

    const juce::Image::BitmapData pixels (argb, juce::Image::BitmapData::readOnly);
    const auto rowIsOpaque = [&pixels] (int y)
    {
        const auto* row = pixels.getLinePointer (y);
        for (int x = 0; x < pixels.width; ++x)
            if (reinterpret_cast<const juce::PixelARGB*> (row + x * pixels.pixelStride)->getAlpha() != 0xff)
                return false;
        return true;
    };

    auto first = 0, end = pixels.height;
    while (first < end && !rowIsOpaque (first))
        ++first;
    while (end > first && !rowIsOpaque (end - 1))
        --end;

    // Trimming tested only the ends, so one translucent row further in, say row 5 of 2 to 9, still
    // has to reject the range.
    for (auto y = first; y < end; ++y)
        if (!rowIsOpaque (y))
            return {};
    return first < end ? juce::Range<int> (first, end) : juce::Range<int>();
}
} // namespace kelvo
