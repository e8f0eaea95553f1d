#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvo::render
{
// Finds a hosted Kelvo parameter by the ID the plug-in gives it ("delayMs"). A VST3 host sees
// JUCE's hashed numeric IDs; other formats may show the string itself.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& parameterId);

// The parameter IDs the tool understands, in the plug-in's order, for error messages.
juce::String listParameterIds();

// The normalised value a text stands for, through the parameter's own text-to-value, or an
// error when the parameter cannot take it (a choice that is not in its list, a number that is no number).
struct ParsedValue
{
    float normalised = 0.0f;
    juce::String error;
};

ParsedValue parseParameterText (juce::AudioProcessorParameter& parameter, const juce::String& text);
} // namespace kelvo::render
