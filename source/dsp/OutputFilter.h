#pragma once

#include "dsp/FiniteValues.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kelvo::dsp
{
/** The cutoff after the envelope has moved it, and by how many octaves it moved. */
struct EnvelopedCutoff
{
    float hz = 20.0f;
    float octavesMoved = 0.0f;
};

/** `baseHz` moved by `keyLevel` × `envelopeOctaves`, kept inside [20 Hz, min (20 kHz, 0.49 × rate)]. */
inline float cutoffBase (float baseHz, float sampleRate) noexcept
{
    return std::min (0.49f * sampleRate, baseHz);
}

/** The cutoff alone; its movement costs a logarithm that callers may not need for every sample. */
inline float envelopedCutoffHz (float baseHz, float envelopeOctaves, float keyLevel,
                                float sampleRate) noexcept
{
    const auto nyquistLimit = 0.49f * sampleRate;
    const auto base = std::min (nyquistLimit, baseHz);

    if (envelopeOctaves == 0.0f || keyLevel == 0.0f)
        return base;

    auto hz = base * std::exp2 (keyLevel * envelopeOctaves);
    const auto ceiling = std::min (nyquistLimit, 20000.0f);

    if (hz > ceiling)
        hz = ceiling;
    else if (hz < 20.0f)
        hz = 20.0f;

    return hz;
}

/** Octaves between an enveloped cutoff and its base (cutoffBase). */
inline float octavesMovedFrom (float baseHz, float hz) noexcept
{
    return std::abs (std::log2 (hz / baseHz));
}

inline EnvelopedCutoff envelopedCutoff (float baseHz, float envelopeOctaves, float keyLevel,
                                        float sampleRate) noexcept
{
    const auto hz = envelopedCutoffHz (baseHz, envelopeOctaves, keyLevel, sampleRate);

    if (envelopeOctaves == 0.0f || keyLevel == 0.0f)
        return { hz, 0.0f };

    return { hz, octavesMovedFrom (cutoffBase (baseHz, sampleRate), hz) };
}

/** Coefficients of the trapezoidal (zero-delay-feedback) state-variable filter. */
struct SvfCoefficients
{
    float damping = 1.0f / 0.707f;
    float a1 = 1.0f;
    float a2 = 0.0f;
    float a3 = 0.0f;

    /** resonance 0..1 maps to Q 0.707..10. */
    static SvfCoefficients make (float cutoffHz, float sampleRate, float resonance) noexcept;

    /** The same with the damping of the resonance already worked out, for a cutoff that moves
        while the resonance holds still. */
    static SvfCoefficients withDamping (float cutoffHz, float sampleRate, float damping) noexcept;
    static float dampingFor (float resonance) noexcept;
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
                   float outputGain) noexcept
    {
        auto& s1 = svfIc1[(size_t) channel];
        auto& s2 = svfIc2[(size_t) channel];

        const auto d = x - s2;
        const auto band = k.a2 * d + k.a1 * s1;
        const auto low = s2 + k.a2 * s1 + k.a3 * d;
        s1 = 2.0f * band - s1;
        s2 = 2.0f * low - s2;

        const auto notch = x - k.damping * band;
        const auto high = notch - low;
        const auto y = (high * w.highPass + low * w.lowPass + notch * w.notch) * outputGain;

        if (!allFinite (y, s1, s2))
        {
            s1 = 0.0f;
            s2 = 0.0f;
        }

        return y;
    }
};
} // namespace kelvo::dsp
