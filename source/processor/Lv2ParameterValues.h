#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvo
{
// JUCE 7's LV2 client sends a parameter's value to the host only when it changes, and answers no
// request for current values, so a host would show 0 on every parameter until it moves. Telling
// the processor's listeners every current value makes the client send them all with the next
// block. Does nothing in the other formats, whose hosts ask for values themselves.
void announceParameterValuesToLv2Host (juce::AudioProcessor& processor);
} // namespace kelvo
