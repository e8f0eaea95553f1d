#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{
// How a float parameter's plain value reads on screen and in the host, by parameter ID.
juce::String parameterValueToText (const juce::String& parameterId, float value);

// The plain value a typed text stands for; the parameter's range clamps and snaps it afterwards.
float parameterTextToValue (const juce::String& parameterId, const juce::String& text);
} // namespace kelvo
