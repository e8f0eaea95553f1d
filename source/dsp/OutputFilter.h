#pragma once

#include <array>

namespace kelvo::dsp
{
/** The cutoff after the envelope has moved it, and by how many octaves it moved. */
struct EnvelopedCutoff
{
    float hz = 20.0f;
    float octavesMoved = 0.0f;
};

/** `baseHz` moved by `keyLevel` × `envelopeOctaves`, kept inside [20 Hz, min (20 kHz, 0.49 × rate)]. */
EnvelopedCutoff envelopedCutoff (float baseHz, float envelopeOctaves, float keyLevel,
                                 float sampleRate) noexcept;

/** Coefficients of the trapezoidal (zero-delay-feedback) state-variable filter. */
struct SvfCoefficients
{
    float damping = 1.0f / 0.707f;
    float a1 = 1.0f;
    float a2 = 0.0f;
    float a3 = 0.0f;

    /** resonance 0..1 maps to Q 0.707..10. */
    static SvfCoefficients make (float cutoffHz, float sampleRate, float resonance) noexcept;
};

struct ResponseWeights
{
    float highPass = 1.0f;
    float lowPass = 0.0f;
    float notch = 0.0f;
};

/** One state-variable filter per channel whose output is a blend of its high-pass,
    low-pass and notch responses, so a type change can crossfade. */
struct OutputFilter
{
    std::array<float, 2> svfIc1{};
    std::array<float, 2> svfIc2{};

    void reset() noexcept
    {
        svfIc1 = {};
        svfIc2 = {};
    }

    /** Filters one sample of `channel` and scales it by `outputGain`; a non-finite
        result or state resets that channel so one bad sample cannot latch. */
    float process (int channel, float x, const SvfCoefficients& k, ResponseWeights w,
                   float outputGain) noexcept;
};
} // namespace kelvo::dsp
