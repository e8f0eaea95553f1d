#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvo::lv2meta
{
// Corrections to the plug-in description JUCE 7's LV2 helper writes.

// The helper gives every effect the bare class lv2:Plugin; hosts that sort by class look for
// lv2:DelayPlugin. Fails (returns nothing) if the description has no plug-in class line.
juce::String withDelayClass (const juce::String& turtle);

// The helper writes an enumeration's scale points at normalised positions (0, 0.1, ..., 1) while
// the parameter's range, and every value the host sends, is in the plug-in's own units. Puts each
// point at the value the parameter uses for it. Fails (returns nothing) on a parameter or a point
// the processor does not have.
juce::String withScalePointsAtValues (const juce::String& dspTurtle, juce::AudioProcessor& processor);
} // namespace kelvo::lv2meta
