#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kelvo::render
{
// The bundled demo: two bars of plucked notes over a kick, snare and hat groove at the given
// tempo, followed by a bar of silence so the echoes can be heard on their own. Deterministic.
juce::AudioBuffer<float> makeDemoPhrase (double sampleRate, double bpm);
} // namespace kelvo::render
