/*
 * Draws the soft shadows under the knobs from two shadow pictures, composited into one cached
 * layer that covers the whole panel. The graphite knobs' spots come from the layout or from
 * setKnobs(), and each becomes a square around its centre, while the time knob's shadow has a
 * fixed place and size. New spots drop the cached image, so paints draw the shadows one by one
 * until prepare() runs again.
 */
#include "editor/KnobShadows.h"

#include "controls/knobframes/KnobFrameBank.h"
#include "editor/EditorLayout.h"

namespace
{
constexpr float shadowRadii = 4.5f;   // a shadow covers 4.5 knob radii
constexpr float knobFaceInset = 3.8f; // the knob frame's margin inside its bounds
const juce::Point<float> timeKnobCentre{ 82.0f, 246.0f };
constexpr float timeKnobShadowSide = 124.0f * 0.354089f * shadowRadii;

constexpr std::array shadowOrder{ "feedback", "width",     "mix",       "lockSat",  "lockRing", "scDuck",
                                  "scAttack", "scRelease", "filterRes", "filterHz", "outGain" };

const juce::Rectangle<int> panelBounds{ 0, 0, layout::designWidth, layout::designHeight };

void drawShadow (juce::Graphics& g, const juce::Image& shadow, juce::Point<float> centre, float side)
{
    g.drawImage (shadow, juce::Rectangle<float> (side, side).withCentre (centre),
                 juce::RectanglePlacement::stretchToFit);
}
} // namespace

KnobShadows::Spot KnobShadows::Spot::of (juce::Rectangle<int> bounds, const juce::AffineTransform& transform)
{
    const auto b = bounds.toFloat();
    // Only the centre goes through the transform; the side stays that of the untransformed bounds.
    return { b.getCentre().transformedBy (transform), juce::jmin (b.getWidth(), b.getHeight()) };
}

KnobShadows::Spot KnobShadows::Spot::of (const juce::Component& knob)
{
    return of (knob.getBounds(), knob.getTransform());
}

std::vector<KnobShadows::Spot> KnobShadows::layoutSpots()
{
    std::vector<Spot> spots;
    for (const auto* id : shadowOrder)
    {
        const auto& knob = layout::knobFor (id);
        spots.push_back (Spot::of (knob.bounds, knob.nudge.transform()));
    }
    return spots;
}

// The layer's callback holds this object's address, so a copy would still render from the
// original's knobs.
KnobShadows::KnobShadows()
    : layer (panelBounds.toFloat(), [this] (juce::Graphics& g) { drawShadows (g); })
{
}

void KnobShadows::setKnobs (std::vector<Spot> spots)
{
    knobs = std::move (spots);
    layer.clear();
}

void KnobShadows::drawShadows (juce::Graphics& g) const
{
    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const auto& tall = varevid::knob::getKnobShadowImage (false);
    // The face's radius is half the side less the inset: a side of 40 gives 20 - 3.8 = 16.2, and
    // so a shadow 72.9 units wide.
    for (const auto& knob : knobs)
        drawShadow (g, tall, knob.centre, (knob.side / 2.0f - knobFaceInset) * shadowRadii);

    drawShadow (g, varevid::knob::getKnobShadowImage (true), timeKnobCentre, timeKnobShadowSide);
}
