#pragma once

#include "dsp/FastTanh.h"
#include "dsp/FiniteValues.h"
#include "dsp/Sse2.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The per-sample arithmetic of the lock section: how the loop line is written while it
// fades between an ordinary delay and a frozen loop, the ring modulator on its output,
// and the wet sum that crossfades between the loop line alone and loop plus live delay.
namespace kelvo::dsp::lock
{
// Both lines hold the same audio at the moment of locking, so the locked sum is
// brought down by 3 dB to keep the wet level close to the unlocked one.
inline constexpr float lockedSumTrim = 0.29289323f;

// Locked loop time in milliseconds for a delay time and a lockTimeOffset in percent.
inline float lockedLoopMs (float effectiveDelayMs, float offsetPercent) noexcept
{
    return std::clamp (effectiveDelayMs * (offsetPercent * 0.01f + 1.0f), 1.0f, 4000.0f);
}

// Locked loop length in whole samples, kept where a read can never pass the write position.
inline float lockedLoopSamples (float loopMs, double sampleRate, int bufferLength) noexcept
{
    const auto samples = (float) (loopMs * sampleRate / 1000.0);
    if (samples < 1.0f)
        return 1.0f;
    return std::round (std::min ((float) (bufferLength - 2), samples));
}

// A locked loop may shorten as fast as its ramp allows but lengthens no faster than
// real time: the material it would stretch over has to have been played first.
inline float limitGrowth (float loopLength, float& growLimit, int bufferLength) noexcept
{
    const auto limited = std::min (growLimit, loopLength);
    growLimit = std::min (growLimit + 1.0f, (float) (bufferLength - 2));
    return limited;
}

// The value written into the loop line: the source feed fades out and the feedback
// rises to unity as the lock amount goes to 1. The saturation sits inside the loop,
// so a loud loop is compressed a little more on every pass.
inline float loopWrite (float feed, float crossedTap, float feedback, float lockAmount,
                        float saturation) noexcept
{
    const auto loopGain = feedback + (1.0f - feedback) * lockAmount;
    auto v = loopGain * crossedTap;

    if (const auto amount = saturation * lockAmount; amount > 0.0f)
    {
        const auto drive = 1.0f + 9.0f * saturation;
        v += (fastTanh (v * drive) / drive - v) * amount;
    }

    const auto written = feed * (1.0f - lockAmount) + v;
    return finiteOrZero (written);
}

// loopWrite over a run of samples with the same feedback, lock amount and saturation, into out
// (which may be the line itself). Each step is a loop of its own that the compiler runs several
// samples at a time; the result is exactly what loopWrite gives sample by sample.
inline void loopWriteRun (const float* feed, const float* crossedTap, float* out, int numSamples,
                          float feedback, float lockAmount, float saturation) noexcept
{
    const auto n = (size_t) numSamples;
    const auto loopGain = feedback + (1.0f - feedback) * lockAmount;
    const auto feedGain = 1.0f - lockAmount;

    if (const auto amount = saturation * lockAmount; amount > 0.0f)
    {
        const auto drive = 1.0f + 9.0f * saturation;

        for (size_t i = 0; i < n; ++i)
            out[i] = loopGain * crossedTap[i] * drive;

        fastTanhArguments (out, n);

        // The ratio and what follows it take a loop each: in one loop, each sample's chain through
        // two divisions is so long that few samples fit in flight at once.
        for (size_t i = 0; i < n; ++i)
            out[i] = fastTanhOfClamped (out[i]);

        for (size_t i = 0; i < n; ++i)
        {
            auto v = loopGain * crossedTap[i];
            v += (out[i] / drive - v) * amount;
            out[i] = finiteOrZero (feed[i] * feedGain + v);
        }
    }
    else
    {
        for (size_t i = 0; i < n; ++i)
            out[i] = finiteOrZero (feed[i] * feedGain + loopGain * crossedTap[i]);
    }
}

// Advances the ring oscillator by one sample of hz and returns the phase this sample
// uses. The oscillator runs whether or not the loop is locked, so engaging the
// modulation never restarts it; its sine is only needed while the modulation is heard.
inline double ringPhaseStep (double hz, double sampleRate) noexcept
{
    return 2.0 * std::numbers::pi * hz / sampleRate;
}

// The same advance by a step worked out once, for blocks where the frequency holds still.
inline double advanceRingPhaseBy (double& phase, double step) noexcept
{
    constexpr double twoPi = 2.0 * std::numbers::pi;
    const auto now = phase;
    phase += step;
    // Once is enough at any ordinary rate; more only when hz exceeds a very low sample rate.
    while (phase > twoPi)
        phase -= twoPi;
    return now;
}

inline double advanceRingPhase (double& phase, double hz, double sampleRate) noexcept
{
    return advanceRingPhaseBy (phase, ringPhaseStep (hz, sampleRate));
}

// The constants of ringSine: each of 2 pi and pi split so that the reduction keeps the phase's own
// precision, and the minimax polynomial's coefficients, lowest first.
namespace ringSineConstants
{
    inline constexpr float twoPiHigh = 6.28125f, twoPiLow = 1.9353071795864769e-3f;
    inline constexpr float piHigh = 3.140625f, piLow = 9.676535897932384e-4f;
    inline constexpr float halfPi = std::numbers::pi_v<float> * 0.5f;
    // Adding and taking away 1.5 * 2^23 rounds to the nearest whole number.
    inline constexpr float roundingShift = 12582912.0f, inverseTwoPi = 0.15915494309189535f;
    inline constexpr float c0 = 0.9999999765918909f, c1 = -0.16666647635545376f, c2 = 0.008332899835368007f,
                           c3 = -0.0001980089837480924f, c4 = 2.5904895590962373e-06f;
} // namespace ringSineConstants

// The ring oscillator's sine at a phase in [0, 2 pi] (or a few turns beyond), within 3e-7 of the exact value:
// reduced onto [-pi/2, pi/2] by the sine's symmetries, then a minimax polynomial. Unlike the library's sine
// it is plain arithmetic, so a loop over a chunk of phases runs four at a time; the reductions therefore work
// with whole numbers of turns and a fold of 0 or +-1 instead of choosing between two results, which the
// compiler would turn back into branches.
inline float ringSine (float phase) noexcept
{
    using namespace ringSineConstants;

    // Into [-pi, pi], less the nearest whole turn.
    const auto turn = (phase * inverseTwoPi + roundingShift) - roundingShift;
    auto x = (phase - turn * twoPiHigh) - turn * twoPiLow;

    // Then x becomes pi - x above pi/2 and -pi - x below -pi/2.
    const auto fold = (x > halfPi ? 1.0f : 0.0f) - (x < -halfPi ? 1.0f : 0.0f);
    const auto mirror = 2.0f * fold * fold - 1.0f;
    x = (fold * piHigh - mirror * x) + fold * piLow;

    const auto z = x * x;
    return x * (c0 + z * (c1 + z * (c2 + z * (c3 + z * c4))));
}

// ringSine over a run of phases. GCC runs the plain loop four phases at a time too, but turns the
// fold's comparisons into twice as many masked selects; SSE2 spells out ringSine's own arithmetic,
// operation for operation, so the sines are the same to the bit. The reduction and the polynomial
// take a loop each: one phase's chain through both is so long that few fit in flight at once.
inline void ringSineRun (const float* phases, float* sines, int numSamples) noexcept
{
    const auto n = (size_t) numSamples;
    size_t i = 0;
#if KELVO_DSP_SSE2
    using namespace ringSineConstants;
    const auto set = [] (float x) noexcept { return _mm_set1_ps (x); };
    const auto add = [] (__m128 a, __m128 b) noexcept { return _mm_add_ps (a, b); };
    const auto sub = [] (__m128 a, __m128 b) noexcept { return _mm_sub_ps (a, b); };
    const auto mul = [] (__m128 a, __m128 b) noexcept { return _mm_mul_ps (a, b); };
    const auto one = set (1.0f);

    for (; i + 4 <= n; i += 4)
    {
        const auto phase = _mm_loadu_ps (phases + i);
        const auto turn =
            sub (add (mul (phase, set (inverseTwoPi)), set (roundingShift)), set (roundingShift));
        auto x = sub (sub (phase, mul (turn, set (twoPiHigh))), mul (turn, set (twoPiLow)));

        const auto fold = sub (_mm_and_ps (_mm_cmpgt_ps (x, set (halfPi)), one),
                               _mm_and_ps (_mm_cmplt_ps (x, set (-halfPi)), one));
        const auto mirror = sub (mul (mul (set (2.0f), fold), fold), one);
        x = add (sub (mul (fold, set (piHigh)), mul (mirror, x)), mul (fold, set (piLow)));

        _mm_storeu_ps (sines + i, x);
    }

    for (size_t j = 0; j + 4 <= i; j += 4)
    {
        const auto x = _mm_loadu_ps (sines + j);
        const auto z = mul (x, x);
        auto p = add (set (c3), mul (z, set (c4)));
        p = add (set (c2), mul (z, p));
        p = add (set (c1), mul (z, p));
        p = add (set (c0), mul (z, p));
        _mm_storeu_ps (sines + j, mul (x, p));
    }
#endif
    for (; i < n; ++i)
        sines[i] = ringSine (phases[i]);
}

// At full depth the loop tap is multiplied by 0.15 + 1.2021 sin: a ring modulation
// with a little of the unmodulated signal left in.
inline float ringModulate (float tap, float sine, float depth) noexcept
{
    constexpr float carrierGain = 0.85f * std::numbers::sqrt2_v<float>;
    return tap + depth * (tap * (carrierGain * sine + 0.15f) - tap);
}

inline void ringModulateRun (float* taps, const float* sines, int numSamples, float depth) noexcept
{
    for (size_t i = 0; i < (size_t) numSamples; ++i)
        taps[i] = ringModulate (taps[i], sines[i], depth);
}

// The loop echo joins the lock output in proportion to the lock amount. Always added, a silent echo
// included (which can only turn a -0 into a +0): a branch here would keep the chunk loops from
// working on several samples at a time.
inline float withEcho (float lockOut, float echo, float lockAmount) noexcept
{
    return lockOut + echo * lockAmount;
}

// A mono loop hears both sides of the stereo loop echo, at half level each.
inline float monoEcho (float left, float right) noexcept
{
    return (left + right) * 0.5f;
}

inline void addEcho (float& lockOut, float echo, float lockAmount) noexcept
{
    lockOut = withEcho (lockOut, echo, lockAmount);
}

// The ducker acts on the locked loop alone: with the lock off it has no effect.
inline float duckGain (float duckDepth, float keyLevel, float lockAmount) noexcept
{
    return 1.0f - duckDepth * keyLevel * lockAmount;
}

inline float wetMix (float lockOut, float liveTap, float duck, float lockAmount) noexcept
{
    return (duck * lockOut + lockAmount * liveTap) * (1.0f - lockedSumTrim * lockAmount);
}
} // namespace kelvo::dsp::lock
