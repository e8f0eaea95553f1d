#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelvo
{
/** What a control draws that does not change with its value, kept as an image at the physical pixel
    scale it is painted at. The image is never rendered inside a paint call: a paint that finds no image
    for its area and scale draws the layer directly and asks for the image to be rendered just after,
    from the message loop; later paints at that scale are one image draw. */
class StaticLayerCache : private juce::AsyncUpdater
{
public:
    using Painter = std::function<void (juce::Graphics&, juce::Rectangle<float> area)>;

    /** `owner` is repainted once the image is ready; `painter` draws the layer into an area. */
    StaticLayerCache (juce::Component& owner, Painter painter);
    ~StaticLayerCache() override;

    /** Draws the layer into `area` of the owner's coordinates. */
    void draw (juce::Graphics& g, juce::Rectangle<float> area);

    /** Whether the next draw into `area` at this physical scale is a single image draw. */
    bool isReadyFor (juce::Rectangle<float> area, float physicalScale) const noexcept;

    /** Renders a requested image now instead of from the message loop. */
    void renderPending() { handleUpdateNowIfNeeded(); }

    /** Forgets the image, e.g. when what the layer shows has changed. */
    void invalidate();

private:
    struct Key
    {
        juce::Rectangle<float> area;
        float scale = 0.0f;

        bool operator== (const Key& other) const noexcept
        {
            return area == other.area && scale == other.scale;
        }
    };

    void handleAsyncUpdate() override;
    static juce::Rectangle<float> coverage (const Key&) noexcept;

    juce::Component& owner;
    Painter painter;
    juce::Image image;
    Key imageKey, wantedKey;
};
} // namespace kelvo
