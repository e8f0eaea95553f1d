#pragma once

#include "RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace kelvo::render
{
// A parameter change resolved against the hosted plug-in.
struct ScheduledChange
{
    juce::int64 samplePosition = 0;
    juce::AudioProcessorParameter* parameter = nullptr;
    float normalised = 0.0f;
};

struct RenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    double bpm = 120.0;
    // Asked once the input has been played: how many samples of tail follow it.
    std::function<juce::int64()> tailSamples;
};

// Runs the input through the plug-in block by block, as a host's offline bounce does: a
// playing transport at the given tempo, parameter changes applied at block starts.
juce::AudioBuffer<float>
    renderThroughPlugin (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                         const RenderSettings& settings, const std::vector<ScheduledChange>& changes,
                         const std::function<void (juce::int64, juce::int64)>& onProgress);
} // namespace kelvo::render
