#include "editor/PixelGrid.h"

#include <cmath>

namespace kelvo
{
namespace
{
    float fraction (float v) noexcept
    {
        return v - std::floor (v);
    }

    // Close enough to count as the same place on the device: an eighth of a pixel is where the
    // renderer starts to resample an image rather than blit it.
    bool near (float a, float b) noexcept
    {
        const auto d = std::abs (a - b);
        return std::min (d, 1.0f - d) < 1.0f / 16.0f;
    }
} // namespace

PixelGrid PixelGrid::of (const juce::Component& component, float physicalScale)
{
    // The top-level component's origin is the device's; whatever scales it onto the device (the
    // window's display scale, a host's zoom, a snapshot's scale) is the part of the physical
    // scale that the hierarchy between the two does not account for.
    const auto* top = component.getTopLevelComponent();
    const auto origin = top->getLocalPoint (&component, juce::Point<float>());
    const auto scaleToTop =
        (top->getLocalPoint (&component, juce::Point<float> (1.0f, 0.0f)) - origin).getDistanceFromOrigin();
    return { physicalScale, scaleToTop > 0.0f ? origin * (physicalScale / scaleToTop) : origin };
}

PixelGrid PixelGrid::of (const juce::Component& component, const juce::Graphics& g)
{
    return of (component, g.getInternalContext().getPhysicalPixelScaleFactor());
}

bool PixelGrid::matches (const PixelGrid& other) const noexcept
{
    return isValid() && std::abs (scale - other.scale) < 1.0e-4f &&
           near (fraction (origin.x), fraction (other.origin.x)) &&
           near (fraction (origin.y), fraction (other.origin.y));
}

juce::Point<float> PixelGrid::deviceCornerOf (juce::Rectangle<int> area) const noexcept
{
    return area.getPosition().toFloat() * scale + origin;
}

juce::Image PixelGrid::render (juce::Rectangle<int> area, juce::Image::PixelFormat format,
                               const std::function<void (juce::Graphics&)>& paint) const
{
    const auto corner = deviceCornerOf (area);
    const juce::Point<float> phase (fraction (corner.x), fraction (corner.y));

    juce::Image image (format, (int) std::ceil ((float) area.getWidth() * scale + phase.x),
                       (int) std::ceil ((float) area.getHeight() * scale + phase.y), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY())
                        .scaled (scale)
                        .translated (phase));
    paint (g);
    return image;
}

void PixelGrid::draw (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area,
                      bool asMask) const
{
    // Image pixel p lands on device pixel floor (corner) + p: the renderer sees a whole-pixel
    // translation and copies the pixels as they are.
    const auto corner = deviceCornerOf (area);
    const juce::Point<float> base (std::floor (corner.x), std::floor (corner.y));
    // The 1/512 keeps rounding error from landing the translation just short of the whole pixel,
    // which the renderer would take for a fraction to resample at.
    const auto placement =
        juce::AffineTransform::translation (base - origin + juce::Point<float> (1.0f, 1.0f) / 512.0f)
            .scaled (1.0f / scale);

    if (!asMask)
        g.setOpacity (1.0f); // an image is drawn at the current colour's opacity, whatever the caller left
    g.drawImageTransformed (image, placement, asMask);
}
} // namespace kelvo
