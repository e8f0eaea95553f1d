#pragma once

#include "editor/EditorLayout.h"
#include "editor/KnobShadows.h"
#include "editor/LayerCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The panel behind every control: gradient and charcoal texture, the lock button's bevel
// ring, the knob shadows and the engraved titles, scale, dividers and captions. It is
// one cached layer at the physical pixel scale, rendered again only when that changes.
class PanelBackground
{
public:
    static inline const juce::Rectangle<int> panelBounds{ 0, 0, layout::designWidth, layout::designHeight };

    explicit PanelBackground (juce::Typeface::Ptr monoRegular);

    // Each of these changes the picture, so the next paint renders the layer again.
    void setTexture (juce::Image panelTexture);
    void setKnobs (std::vector<KnobShadows::Spot>);

    // Renders the layer (and the knob shadows in it) for this physical scale, unless held.
    void prepare (float physicalScale);

    // Draws the layer; false when it was not held at this scale and was drawn as vectors.
    bool paint (juce::Graphics& g) const { return cache.draw (g); }

    // The whole background in design units, without caching.
    void render (juce::Graphics&) const;

    const LayerCache& getCache() const noexcept { return cache; }

private:
    juce::Typeface::Ptr typeface;
    juce::Image texture;
    KnobShadows knobShadows;
    LayerCache cache;
};
