#pragma once

#include "editor/PixelGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace kelvo
{
/** Pictures of a screen's unchanging layers on the device pixel grid the screen is shown on, so
    that a paint only blits them.

    The pictures are rendered outside paint calls: when the owner is resized or moved into a new
    hierarchy, and, after a paint found that it is drawn on a grid no picture fits (a new scale, or
    a new fraction of a pixel at its origin), on the next turn of the message loop; that one paint
    draws the layer as vectors instead, sharp on any grid. */
class ScreenLayerCache : private juce::ComponentListener, private juce::AsyncUpdater
{
public:
    /** Draws layer `index` in the owner's local coordinates. */
    using LayerPainter = std::function<void (juce::Graphics&, int index)>;

    ScreenLayerCache (juce::Component& owner, int numLayers, LayerPainter painter);
    ~ScreenLayerCache() override;

    /** Renders every layer for the owner's size at this physical scale, unless that is what is held. */
    void prepare (float physicalScale);

    /** Draws a layer on the grid the graphics context paints at. */
    void draw (juce::Graphics& g, int index);

    /** Called after the layers were rendered for a new grid, for an owner's other pictures. */
    std::function<void (const PixelGrid&)> onPrepared;

    /** The grid the pictures were rendered for; invalid before the first. */
    const PixelGrid& heldGrid() const noexcept { return grid; }

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentParentHierarchyChanged (juce::Component&) override;
    void handleAsyncUpdate() override;

    void prepare (const PixelGrid& wanted);
    bool holds (const PixelGrid& wanted) const noexcept;
    float estimatedScale() const;

    juce::Component& owner;
    LayerPainter painter;
    std::vector<juce::Image> layers;
    PixelGrid grid;
    juce::Rectangle<int> size;
    float wantedScale = 0.0f;
};
} // namespace kelvo
