#pragma once

#include "dsp/FastTanh.h"
#include "dsp/FiniteValues.h"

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

        for (size_t i = 0; i < n; ++i)
        {
            auto v = loopGain * crossedTap[i];
            v += (fastTanhOfClamped (out[i]) / drive - v) * amount;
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

// The ring oscillator's sine at a phase in [0, 2 pi] (or a few turns beyond), within 3e-7 of the exact value:
// reduced onto [-pi/2, pi/2] by the sine's symmetries, then a minimax polynomial. Unlike the library's sine
// it is plain arithmetic, so a loop over a chunk of phases runs four at a time; the reductions therefore work
// with whole numbers of turns and a fold of 0 or +-1 instead of choosing between two results, which the
// compiler would turn back into branches.
inline float ringSine (float phase) noexcept
{
    // Each constant is split so that the reduction keeps the phase's own precision.
    constexpr float twoPiHigh = 6.28125f, twoPiLow = 1.9353071795864769e-3f;
    constexpr float piHigh = 3.140625f, piLow = 9.676535897932384e-4f;
    constexpr float pi = std::numbers::pi_v<float>, halfPi = pi * 0.5f;

    // Into [-pi, pi], less the nearest whole turn: adding and taking away 1.5 * 2^23 rounds to
    // the nearest whole number.
    constexpr float roundingShift = 12582912.0f, inverseTwoPi = 0.15915494309189535f;
    const auto turn = (phase * inverseTwoPi + roundingShift) - roundingShift;
    auto x = (phase - turn * twoPiHigh) - turn * twoPiLow;

    // Then x becomes pi - x above pi/2 and -pi - x below -pi/2.
    const auto fold = (x > halfPi ? 1.0f : 0.0f) - (x < -halfPi ? 1.0f : 0.0f);
    const auto mirror = 2.0f * fold * fold - 1.0f;
    x = (fold * piHigh - mirror * x) + fold * piLow;

    const auto z = x * x;
    return x *
           (0.9999999765918909f +
            z * (-0.16666647635545376f +
                 z * (0.008332899835368007f + z * (-0.0001980089837480924f + z * 2.5904895590962373e-06f))));
}

inline void ringSineRun (const float* phases, float* sines, int numSamples) noexcept
{
    for (size_t i = 0; i < (size_t) numSamples; ++i)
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

// The loop echo joins the lock output in proportion to the lock amount; an echo that is exactly
// silent leaves the output untouched.
inline float withEcho (float lockOut, float echo, float lockAmount) noexcept
{
    return echo != 0.0f ? lockOut + echo * lockAmount : lockOut;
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
