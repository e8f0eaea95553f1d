/*
 * Keeps the engine's ramped control values together with one table of their ramp times, which both
 * the reset and the movement check walk.
 */
#pragma once

#include "dsp/LinearSmoother.h"

#include <algorithm>
#include <array>

namespace kelvo::dsp
{
/** Every control value the delay engine's sample loop ramps, each with its ramp time. */
struct EngineSmoothers
{
    LinearSmoother delaySamples, loopSamples, feedback, dryGain, wetGain, lockAmount, bypass, pingPong, width,
        filterEnv, filterHz, filterRes, highPassWeight, lowPassWeight, notchWeight, duck, sourceGain, outGain,
        lockSat, ringHz, ringOn;

    struct Ramp
    {
        LinearSmoother* smoother;
        double seconds;
    };

    // Must match the rows in ramps(): too many fail to compile, too few leave null smoother
    // pointers that reset() would dereference.
    static constexpr size_t count = 21;

    // Built on each call from this object's own members, so a copy never points into its source. A
    // smoother left out here gets no ramp time and goes unseen by anyMoving().
    std::array<Ramp, count> ramps() noexcept
    {
        return { {
            { &delaySamples, 0.15 },   { &loopSamples, 0.15 },   { &feedback, 0.03 },    { &dryGain, 0.03 },
            { &wetGain, 0.03 },        { &lockAmount, 0.04 },    { &bypass, 0.05 },      { &pingPong, 0.02 },
            { &width, 0.03 },          { &filterEnv, 0.03 },     { &filterHz, 0.05 },    { &filterRes, 0.05 },
            { &highPassWeight, 0.05 }, { &lowPassWeight, 0.05 }, { &notchWeight, 0.05 }, { &duck, 0.03 },
            { &sourceGain, 0.02 },     { &outGain, 0.03 },       { &lockSat, 0.03 },     { &ringHz, 0.05 },
            { &ringOn, 0.03 },
        } };
    }

    // Needed again at a new rate: 0.15 s is 7200 samples at 48 kHz but 6615 at 44.1 kHz.
    void reset (double sampleRate) noexcept
    {
        for (auto [smoother, seconds] : ramps())
            smoother->reset (sampleRate, seconds);
    }

    // Not const, because ramps() hands out mutable pointers.
    bool anyMoving() noexcept
    {
        const auto all = ramps();
        return std::any_of (all.begin(), all.end(), [] (const Ramp& r) { return r.smoother->isSmoothing(); });
    }
};
} // namespace kelvo::dsp
