#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

class DelayProcessor;

// What the editor's screen shows for a parameter, and how it reads and writes the values a user
// types. The editor has no value labels under its knobs: one "screen parameter" (a parameter ID,
// or "time" for the delay time, which stands for delayMs and division) is shown as text in the
// visualizer's bottom strip.
namespace screen
{
inline constexpr const char* timeName = "time";
inline constexpr const char* property = "kelvoScreenParameter";

// The screen name a change of this parameter selects: "time" for delayMs and division.
juce::String screenNameFor (const juce::String& parameterId);

// The value with exactly that many decimals (0: a whole number without a point).
juce::String withDecimals (double value, int decimals);

// The value with that many decimals, then trailing zeros and a trailing point removed.
juce::String withTrimmedDecimals (double value, int decimals);

// A parameter's plain value as the knobs' value text and the value editor's first text: a bare
// number, never a unit.
juce::String formatValue (const juce::String& parameterId, double plainValue);

// The unit a typed value of this parameter may carry ("ms", "Hz", "dB", "oct", "%" or none).
juce::String expectedUnit (const juce::String& parameterId);

// The normalised value (0 to 1) a typed text stands for, or NaN when the text is not acceptable.
// Choice parameters take one of their choice names exactly; other parameters a number with an
// optional unit (a frequency also takes "k"/"kHz", a time "s"), clamped and snapped by the range.
float parseValueText (const juce::RangedAudioParameter& parameter, const juce::String& text);

// The readout text for a screen name, or nothing when the name is empty or the state does not
// know the parameter (the readout then keeps its previous text).
std::optional<juce::String> readoutText (const juce::String& screenName, const DelayProcessor& processor);
} // namespace screen
