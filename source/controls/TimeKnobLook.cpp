/*
 * Draws a rotary knob in two layers, a ring of unlit dots and a ready-made frame picked by angle,
 * and builds the control that uses them. Sizes derive from the knob area's width, so the look
 * scales with the control. The factory installs the drawing functions as callbacks; they keep no
 * state of their own and ask for the frame bank on each call.
 */
#include "controls/TimeKnobLook.h"

#include "controls/LedDot.h"
#include "controls/knobframes/KnobFrameBank.h"
#include "processor/ParameterIds.h"
#include "theme/Palette.h"
#include "theme/Resources.h"

namespace kelvo
{
namespace
{
    constexpr float dotUnit = 0.054651f;
    constexpr float bodyRadius = 0.354089f;
    constexpr float frameExtent = 1.29f; // the frames show the body at 1 / 1.29 of their width
} // namespace

void drawTimeKnobBody (juce::Graphics& g, juce::Rectangle<float> knobArea, const juce::Drawable* plate,
                       float angle)
{
    drawTimeKnobDotRing (g, knobArea);
    drawTimeKnobFrame (g, knobArea, plate, angle);
}

void drawTimeKnobDotRing (juce::Graphics& g, juce::Rectangle<float> knobArea)
{
    // The width scales both x and y, so the ring keeps its shape only if the area is square.
    const auto s = knobArea.getWidth();
    for (const auto& fraction : DualModeKnob::divisionDotPositions)
        drawLedDot (g, knobArea.getPosition() + juce::Point<float> (fraction.x * s, fraction.y * s),
                    s * dotUnit * 0.18f, 0.0f, false, palette::ledDot);
}

void drawTimeKnobFrame (juce::Graphics& g, juce::Rectangle<float> knobArea, const juce::Drawable*,
                        float angle)
{
    const auto s = knobArea.getWidth();
    const auto bank = varevid::knob::getTimeKnobFrameBank();
    // Without frames the knob body is left out, while a dot ring drawn earlier stays visible.
    if (bank == nullptr || bank->frames.empty())
        return;

    // For a 100 pixel wide area the side is 100 * 0.354089 * 2 * 1.29, about 91.4 pixels, of which
    // the body fills about 70.8.
    const auto side = s * bodyRadius * 2.0f * frameExtent;
    const juce::Graphics::ScopedSaveState saved (g);
    // Images are drawn with the context's current opacity, so a translucent colour set earlier
    // would otherwise fade the knob.
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (bank->frameForAngle (angle),
                 juce::Rectangle<float> (side, side).withCentre (knobArea.getCentre()),
                 juce::RectanglePlacement::stretchToFit);
}

void drawTimeKnobSyncDot (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    // As large as the unlit dots, with the wide glow.
    drawLedDot (g, centre, radius * 0.8181819f, 1.0f, true, palette::ledDot);
}

std::unique_ptr<DualModeKnob> createTimeKnob (juce::AudioProcessorValueTreeState& state,
                                              juce::UndoManager* undoManager)
{
    auto* milliseconds = state.getParameter (id::delayMs);
    auto* division = state.getParameter (id::division);
    auto* sync = state.getParameter (id::sync);
    // Checked before the pointers are dereferenced below; callers must handle the null result.
    if (milliseconds == nullptr || division == nullptr || sync == nullptr)
        return nullptr;

    auto knob = std::make_unique<DualModeKnob> (
        *milliseconds, *division, *sync, theme::loadDrawable (theme::Graphic::timeKnobPlate),
        theme::loadDrawable (theme::Graphic::timeKnobDot), undoManager);
    knob->drawStaticLayer = drawTimeKnobDotRing;
    knob->drawBody = drawTimeKnobFrame;
    knob->drawSyncDot = drawTimeKnobSyncDot;
    knob->showValueText = false;
    knob->accentColour = palette::accent;
    knob->textColour = palette::textPrimary;
    knob->getProperties().set ("kelvoScreenParameter", "time");
    return knob;
}
} // namespace kelvo
