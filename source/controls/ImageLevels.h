#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace kelvo
{
/** An image and its successive halvings, each made by averaging 2 x 2 pixels. A control that draws
    a large static image small picks the level nearest above its physical size, so bilinear
    drawing never skips source pixels and the picture stays smooth at every editor scale. */
class ImageLevels
{
public:
    ImageLevels() = default;

    /** Halves `image` down to at most `smallestSide` pixels on its shorter side. */
    explicit ImageLevels (const juce::Image& image, int smallestSide = 8);

    bool isValid() const noexcept { return !levels.empty(); }
    const juce::Image& full() const noexcept;

    /** The smallest level at least `physicalWidth` pixels wide (the full image if none is). */
    const juce::Image& forWidth (float physicalWidth) const noexcept;

    /** Draws the fitting level stretched into `area`, for the graphics context's physical scale. */
    void drawInto (juce::Graphics& g, juce::Rectangle<float> area, float opacity = 1.0f) const;

    static juce::Image halved (const juce::Image&);

private:
    std::vector<juce::Image> levels;
};
} // namespace kelvo
