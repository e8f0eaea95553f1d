#pragma once

#include "controls/DualModeKnob.h"

namespace kelvo
{
/** The time knob's look: the ring of unlit division dots under a frame of the time-knob bank turned to
    `angle`. It can be handed to DualModeKnob::drawBody as it is; createTimeKnob hands over its two parts
    instead, so that the knob keeps the dot ring as a cached image. */
void drawTimeKnobBody (juce::Graphics& g, juce::Rectangle<float> knobArea, const juce::Drawable* plate,
                       float angle);

/** The ring of eleven unlit division dots around the knob. */
void drawTimeKnobDotRing (juce::Graphics& g, juce::Rectangle<float> knobArea);

/** The knob itself: the time-knob bank's frame for `angle`, centred in the knob area. */
void drawTimeKnobFrame (juce::Graphics& g, juce::Rectangle<float> knobArea, const juce::Drawable* plate,
                        float angle);

/** The lit division dot of the time knob. Hand it to DualModeKnob::drawSyncDot. */
void drawTimeKnobSyncDot (juce::Graphics& g, juce::Point<float> centre, float radius);

/** A time knob bound to the state's "delayMs", "division" and "sync" parameters, with the embedded plate
    and dot artwork, the look above (its dot ring as the static layer), no value text and the screen name
   "time". What is left to its owner: onValueChange, onContextRequest and the font. Null when the state lacks
   a parameter. */
std::unique_ptr<DualModeKnob> createTimeKnob (juce::AudioProcessorValueTreeState& state,
                                              juce::UndoManager* undoManager);
} // namespace kelvo
