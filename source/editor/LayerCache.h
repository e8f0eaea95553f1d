#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// A static layer of the panel over a fixed area, kept as an image at the physical pixel
// scale it is shown at and drawn back pixel for pixel. The image is rendered by prepare(),
// outside paint calls; a paint at a scale the cache does not hold draws the layer's vectors
// instead (sharp, only slower) and tells its caller so, who then prepares that scale.
class LayerCache
{
public:
    // Draws the layer in the area's own units.
    using Render = std::function<void (juce::Graphics&)>;

    LayerCache (juce::Rectangle<float> area, Render render);

    // Renders the layer for this physical scale, unless that is what is held.
    void prepare (float physicalScale);

    // Draws the layer; false when it had to be drawn as vectors.
    bool draw (juce::Graphics&) const;

    // Blits the layer's pixels inside `physicalArea` (physical pixels) and nothing else; false,
    // drawing nothing, when it is not held at the context's scale.
    bool drawPart (juce::Graphics&, juce::Rectangle<int> physicalArea) const;

    bool holds (float physicalScale) const noexcept;
    void clear() noexcept
    {
        image = {};
        opaqueBand = {};
    }

    const juce::Image& getImage() const noexcept { return image; }
    float getScale() const noexcept { return scale; }
    juce::Rectangle<int> getPixelBounds() const noexcept { return pixelBounds; }

    // The physical pixel rectangle an area covers at scale s.
    static juce::Rectangle<int> pixelBoundsOf (juce::Rectangle<float> area, float s) noexcept;

    // The physical pixel scale a context draws at (1 when it cannot tell).
    static float scaleOf (juce::Graphics&) noexcept;

private:
    void blit (juce::Graphics&, float s, juce::Rectangle<int> physicalArea) const;
    static void blitFrom (juce::Graphics&, float s, const juce::Image& picture, juce::Point<int> origin,
                          juce::Rectangle<int> physicalArea);

    juce::Rectangle<float> area;
    Render render;
    juce::Image image;
    juce::Image opaqueBand;          // an RGB copy of the image's wholly opaque rows, if any
    juce::Range<int> opaqueBandRows; // those rows, in the image's own rows
    float scale = 0.0f;
    juce::Rectangle<int> pixelBounds;
};
