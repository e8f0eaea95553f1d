#pragma once

#include "dsp/FiniteValues.h"
#include "dsp/Sse2.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace kelvo::dsp
{
/** The cutoff after the envelope has moved it, and by how many octaves it moved. */
struct EnvelopedCutoff
{
    float hz = 20.0f;
    float octavesMoved = 0.0f;
};

/** 2^x at float precision for |x| <= 8 (the envelope moves by at most 4 octaves).

    Worked out in double and rounded once, so the result is the float nearest 2^x but for the
    rarest ties, like the library's. Unlike the library call it is plain arithmetic, which a loop
    over a run of cutoffs does several samples at a time. */
inline float octavesToRatio (float x) noexcept
{
    // Adding 1.5 × 2^52 rounds to an integer n and leaves n in the low bits of the sum.
    constexpr double shifter = 6755399441055744.0;
    const auto shifted = (double) x + shifter;
    const auto n = shifted - shifter;
    const auto f = (double) x - n; // in [-0.5, 0.5]
    const auto powerOfTwo = std::bit_cast<double> ((std::bit_cast<std::uint64_t> (shifted) + 1023u) << 52);

    // The series of e^(f ln 2) to the tenth power: its remainder is below 3e-13 of the value.
    constexpr std::array<double, 11> c{ 1.0,
                                        0.6931471805599453,
                                        0.2402265069591007,
                                        0.055504108664821576,
                                        0.009618129107628477,
                                        0.0013333558146428441,
                                        1.5403530393381606e-4,
                                        1.5252733804059838e-5,
                                        1.3215486790144305e-6,
                                        1.0178086009239696e-7,
                                        7.054911620801121e-9 };
    auto p = c[10];
    for (auto k = c.size() - 1; k-- > 0;)
        p = p * f + c[k];

    return (float) (p * powerOfTwo);
}

/** tan (x) at float precision for 0 <= x <= 0.49 pi, the prewarping of every cutoff the filter
    takes. A [9/8] Padé approximant (Lambert's continued fraction cut after 17) in double: within
    5e-12 of the value over the whole range, pole side included. Plain arithmetic, as above. */
inline float prewarpedTan (float x) noexcept
{
    const auto u = (double) x;
    const auto z = u * u;
    const auto p = (((z - 990.0) * z + 135135.0) * z - 4729725.0) * z + 34459425.0;
    const auto q = (((45.0 * z - 13860.0) * z + 945945.0) * z - 16216200.0) * z + 34459425.0;
    return (float) (u * p / q);
}

/** `baseHz` moved by `keyLevel` × `envelopeOctaves`, kept inside [20 Hz, min (20 kHz, 0.49 × rate)]. */
inline float cutoffBase (float baseHz, float sampleRate) noexcept
{
    return std::min (0.49f * sampleRate, baseHz);
}

/** The cutoff alone; its movement costs a logarithm that callers may not need for every sample.
    Branch-free, so that a loop over a run of key levels works on several at a time. */
inline float envelopedCutoffHz (float baseHz, float envelopeOctaves, float keyLevel,
                                float sampleRate) noexcept
{
    const auto nyquistLimit = 0.49f * sampleRate;
    const auto base = std::min (nyquistLimit, baseHz);
    const auto ceiling = std::min (nyquistLimit, 20000.0f);
    const auto moved = base * octavesToRatio (keyLevel * envelopeOctaves);
    const auto clamped = moved > ceiling ? ceiling : (moved < 20.0f ? 20.0f : moved);
    return envelopeOctaves == 0.0f || keyLevel == 0.0f ? base : clamped;
}

/** Octaves between an enveloped cutoff and its base (cutoffBase). */
inline float octavesMovedFrom (float baseHz, float hz) noexcept
{
    return std::abs (std::log2 (hz / baseHz));
}

inline EnvelopedCutoff envelopedCutoff (float baseHz, float envelopeOctaves, float keyLevel,
                                        float sampleRate) noexcept
{
    // A sample at a time, a cutoff the envelope does not move needs no power of two.
    if (envelopeOctaves == 0.0f || keyLevel == 0.0f)
        return { cutoffBase (baseHz, sampleRate), 0.0f };

    const auto hz = envelopedCutoffHz (baseHz, envelopeOctaves, keyLevel, sampleRate);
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
    static SvfCoefficients make (float cutoffHz, float sampleRate, float resonance) noexcept
    {
        return withDamping (cutoffHz, sampleRate, dampingFor (resonance));
    }

    /** The same with the damping of the resonance already worked out, for a cutoff that moves
        while the resonance holds still. Inline, so that a loop over a run of cutoffs can work
        out several at a time. */
    static SvfCoefficients withDamping (float cutoffHz, float sampleRate, float damping) noexcept
    {
        constexpr auto pi = 3.14159265358979f;
        SvfCoefficients k;
        k.damping = damping;
        const auto g = prewarpedTan (pi * cutoffHz / sampleRate);
        k.a1 = 1.0f / (1.0f + g * (g + k.damping));
        k.a2 = g * k.a1;
        k.a3 = g * k.a2;
        return k;
    }

    static float dampingFor (float resonance) noexcept
    {
        return 1.0f / (9.3f * resonance * resonance + 0.707f);
    }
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

    /** The band-pass and low-pass taps of one sample, from which every response is blended. */
    struct Taps
    {
        float band = 0.0f;
        float low = 0.0f;
    };

    /** Filters one sample of `channel` and scales it by `outputGain`; a non-finite
        result or state resets that channel so one bad sample cannot latch. */
    float process (int channel, float x, const SvfCoefficients& k, ResponseWeights w,
                   float outputGain) noexcept
    {
        const auto taps = integrate (channel, x, k);
        const auto y = respond (x, taps, k.damping, w, outputGain);

        if (!allFinite (y, svfIc1[(size_t) channel], svfIc2[(size_t) channel]))
            resetChannel (channel);

        return y;
    }

    /** The recursion of process() alone, unchecked, for a run of samples whose responses are
        blended afterwards in a loop of their own. The caller checks the responses and, at the end
        of the run, the states; should any not be finite, it filters the run again from its
        starting states with process(), which resets a channel where it has to. */
    Taps advance (int channel, float x, const SvfCoefficients& k) noexcept
    {
        return integrate (channel, x, k);
    }

    bool statesFinite() const noexcept
    {
        return allFinite (svfIc1[0], svfIc1[1], 0.0f) && allFinite (svfIc2[0], svfIc2[1], 0.0f);
    }

    static float respond (float x, Taps taps, float damping, ResponseWeights w, float outputGain) noexcept
    {
        const auto notch = x - damping * taps.band;
        const auto high = notch - taps.low;
        return (high * w.highPass + taps.low * w.lowPass + notch * w.notch) * outputGain;
    }

private:
    Taps integrate (int channel, float x, const SvfCoefficients& k) noexcept
    {
        auto& s1 = svfIc1[(size_t) channel];
        auto& s2 = svfIc2[(size_t) channel];

        const auto d = x - s2;
        const auto band = k.a2 * d + k.a1 * s1;
        const auto low = s2 + k.a2 * s1 + k.a3 * d;
        s1 = 2.0f * band - s1;
        s2 = 2.0f * low - s2;
        return { band, low };
    }

    void resetChannel (int channel) noexcept
    {
        svfIc1[(size_t) channel] = 0.0f;
        svfIc2[(size_t) channel] = 0.0f;
    }
};

/** OutputFilter::advance for both channels at once over a run of stereo samples, with the states
    held here rather than in the filter: side by side in the lanes of an SSE2 register where there is
    one, so that a sample of both channels costs the instructions of one, and in the filter itself
    otherwise. Each lane does the same operations in the same order as advance, so the taps and the
    states are the same to the bit. */
class StereoSvfRecursion
{
public:
    explicit StereoSvfRecursion (const OutputFilter& filter) noexcept
#if KELVO_DSP_SSE2
        : s1 (_mm_setr_ps (filter.svfIc1[0], filter.svfIc1[1], 0.0f, 0.0f))
        , s2 (_mm_setr_ps (filter.svfIc2[0], filter.svfIc2[1], 0.0f, 0.0f))
#else
        : states (filter)
#endif
    {
    }

    void storeTo (OutputFilter& filter) const noexcept
    {
#if KELVO_DSP_SSE2
        filter.svfIc1 = { _mm_cvtss_f32 (s1), _mm_cvtss_f32 (_mm_shuffle_ps (s1, s1, 1)) };
        filter.svfIc2 = { _mm_cvtss_f32 (s2), _mm_cvtss_f32 (_mm_shuffle_ps (s2, s2, 1)) };
#else
        filter.svfIc1 = states.svfIc1;
        filter.svfIc2 = states.svfIc2;
#endif
    }

    /** One sample of both channels: left and right in, their taps out. */
    void advance (float left, float right, const SvfCoefficients& k, OutputFilter::Taps& leftTaps,
                  OutputFilter::Taps& rightTaps) noexcept
    {
#if KELVO_DSP_SSE2
        const auto a1 = _mm_set1_ps (k.a1);
        const auto a2 = _mm_set1_ps (k.a2);
        const auto a3 = _mm_set1_ps (k.a3);
        const auto two = _mm_set1_ps (2.0f);
        const auto x = _mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right));

        const auto d = _mm_sub_ps (x, s2);
        const auto band = _mm_add_ps (_mm_mul_ps (a2, d), _mm_mul_ps (a1, s1));
        const auto low = _mm_add_ps (_mm_add_ps (s2, _mm_mul_ps (a2, s1)), _mm_mul_ps (a3, d));
        s1 = _mm_sub_ps (_mm_mul_ps (two, band), s1);
        s2 = _mm_sub_ps (_mm_mul_ps (two, low), s2);

        leftTaps = { _mm_cvtss_f32 (band), _mm_cvtss_f32 (low) };
        rightTaps = { _mm_cvtss_f32 (_mm_shuffle_ps (band, band, 1)),
                      _mm_cvtss_f32 (_mm_shuffle_ps (low, low, 1)) };
#else
        leftTaps = states.advance (0, left, k);
        rightTaps = states.advance (1, right, k);
#endif
    }

private:
#if KELVO_DSP_SSE2
    __m128 s1, s2; // lanes 0 and 1: left and right
#else
    OutputFilter states;
#endif
};
} // namespace kelvo::dsp
