#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvo
{
// The 24 host-automatable parameters, in the order the host sees them.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace kelvo
