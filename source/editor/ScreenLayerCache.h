#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace kelvo
{
/** Pictures of a screen's unchanging layers at the physical pixel scale the screen is shown at, so
    that a paint only blits them.

    The pictures are rendered outside paint calls: when the owner is resized or moved into a new
    hierarchy, and, after a paint found that it is drawn at a scale no picture has, on the next turn
    of the message loop (that one paint draws the layer as vectors instead, sharp at any scale). */
class ScreenLayerCache : private juce::ComponentListener, private juce::AsyncUpdater
{
public:
    /** Draws layer `index` in the owner's local coordinates. */
    using LayerPainter = std::function<void (juce::Graphics&, int index)>;

    ScreenLayerCache (juce::Component& owner, int numLayers, LayerPainter painter);
    ~ScreenLayerCache() override;

    /** Renders every layer for the owner's size at this physical scale, unless that is what is held. */
    void prepare (float physicalScale);

    /** Draws a layer at the scale the graphics context paints at. */
    void draw (juce::Graphics& g, int index);

    /** The physical scale the pictures were rendered at; 0 before the first. */
    float heldScale() const noexcept { return scale; }

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void handleAsyncUpdate() override;

    bool holds (float physicalScale) const noexcept;
    float estimatedScale() const;

    juce::Component& owner;
    LayerPainter painter;
    std::vector<juce::Image> layers;
    float scale = 0.0f;
    juce::Rectangle<int> size;
    float wantedScale = 0.0f;
};
} // namespace kelvo
