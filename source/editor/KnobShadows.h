#pragma once

#include "editor/LayerCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The soft shadows under the knobs, kept as one image at the panel's physical scale so
// that the background's rendering composites one image rather than twelve.
class KnobShadows
{
public:
    // Where one knob sits on the panel: its centre and the smaller side of its bounds.
    struct Spot
    {
        juce::Point<float> centre;
        float side;

        // The bounds' centre mapped through the component's own transform.
        static Spot of (const juce::Component&);
        static Spot of (juce::Rectangle<int> bounds, const juce::AffineTransform& transform);
    };

    // The eleven graphite knobs where the layout puts them, in the order their shadows are drawn.
    static std::vector<Spot> layoutSpots();

    KnobShadows();

    void setKnobs (std::vector<Spot>);

    // Renders the shadow layer for the panel at this physical scale, unless that is held.
    void prepare (float physicalScale) { layer.prepare (physicalScale); }

    // Draws the layer, or the shadows one by one when the context's scale is not the one held.
    void draw (juce::Graphics& g) const { layer.draw (g); }

    const LayerCache& getLayer() const noexcept { return layer; }

private:
    void drawShadows (juce::Graphics&) const;

    std::vector<Spot> knobs = layoutSpots();
    LayerCache layer;
};
