#pragma once

#include <array>

namespace kelvo::dsp
{
/** What the delay engine is asked for in one block, in plain units: filled from the host's parameters
    once per block and handed to DelayEngine::setTargets. The engine ramps towards these values itself. */
struct DelaySettings
{
    float delayMs = 375.0f;             // the delay time in force, the host tempo already applied
    float lockTimeOffsetPercent = 0.0f; // the locked loop's length against the delay, -25..+25
    float feedback = 0.4f;
    float mix = 0.5f;
    bool lockOn = false;
    float lockSaturation = 0.0f;
    float ringHz = 0.0f;
    bool jitterOn = false;
    bool pingPongOn = false;
    float width = 1.0f;
    bool sourceMuted = false;
    float inGainDb = 0.0f;
    float outGainDb = 0.0f;
    bool bypassed = false;
    float duckDepth = 0.0f;
    float keyAttackMs = 5.0f;
    float keyReleaseMs = 150.0f;
    bool externalKey = false;
    float envelopeOctaves = 0.0f;
    float filterHz = 20.0f;
    float filterResonance = 0.0f;
    int filterType = 0; // 0 high-pass, 1 low-pass, 2 notch
};

/** The key signal from outside (a sidechain), or none. A mono key passes the same channel twice. */
struct KeyInput
{
    const float* left = nullptr;
    const float* right = nullptr;
};

/** What a block leaves for the display: the filter's last cutoff, how far its envelope moved it,
    and the peak magnitudes of the input after the input gain. */
struct BlockReport
{
    float cutoffHz = 20.0f;
    float envelopeActivity = 0.0f;
    std::array<float, 2> inputPeaks{};
};
} // namespace kelvo::dsp
