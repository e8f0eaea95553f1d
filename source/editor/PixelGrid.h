#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelvo
{
/** Where a component's pixels fall on the device it is painted to: how many device pixels one
    unit of its own coordinates spans, and the device position of its origin. The origin is rarely
    whole (the editor's default scale of 1.2 puts the screens at fractions of a pixel), so pictures
    made for the component are rendered with that fraction in them and drawn at whole pixels:
    blitted unscaled, never resampled. */
struct PixelGrid
{
    float scale = 0.0f;
    juce::Point<float> origin;

    /** The grid a component is painted on at this physical scale, its origin taken from where the
        component sits in its top-level component, which is painted from the device's origin. */
    static PixelGrid of (const juce::Component& component, float physicalScale);

    /** The grid the graphics context paints the component on. */
    static PixelGrid of (const juce::Component& component, const juce::Graphics& g);

    bool isValid() const noexcept { return scale > 0.0f; }

    /** Same scale, and the same fraction of a pixel at the origin. */
    bool matches (const PixelGrid& other) const noexcept;

    /** Renders what `paint` draws over `area` (local coordinates) into an image of device pixels. */
    juce::Image render (juce::Rectangle<int> area, juce::Image::PixelFormat format,
                        const std::function<void (juce::Graphics&)>& paint) const;

    /** Draws an image that render() made for `area` back at its place; as a mask in the current
        colour when asMask is set. */
    void draw (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, bool asMask) const;

private:
    juce::Point<float> deviceCornerOf (juce::Rectangle<int> area) const noexcept;
};
} // namespace kelvo
