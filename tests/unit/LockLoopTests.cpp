#include "dsp/FastTanh.h"
#include "dsp/LineRetiming.h"
#include "dsp/LockLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace lock = kelvo::dsp::lock;

TEST (LockLoop, FastTanhMatchesTanhToFloatPrecisionAndSaturatesCleanly)
{
    auto worst = 0.0;
    for (auto x = -12.0; x <= 12.0; x += 1.0e-4)
    {
        const auto f = (float) x;
        const auto exact = std::tanh ((double) f);
        worst = std::max (worst,
                          std::abs (kelvo::dsp::fastTanh (f) - exact) / std::max (std::abs (exact), 1.0e-30));
    }
    EXPECT_LT (worst, 5.0e-7);

    // Tiny values pass through unchanged in proportion, huge ones stop at the rails.
    EXPECT_NEAR (kelvo::dsp::fastTanh (1.0e-20f) / 1.0e-20f, 1.0f, 1.0e-6f);
    EXPECT_EQ (kelvo::dsp::fastTanh (0.0f), 0.0f);
    EXPECT_NEAR (kelvo::dsp::fastTanh (1.0e30f), 1.0f, 5.0e-7f);
    EXPECT_NEAR (kelvo::dsp::fastTanh (-INFINITY), -1.0f, 5.0e-7f);
}

// The clamp over a run takes the vector path four samples at a time and the plain one for the rest;
// both must give what the clamp of one sample gives, to the bit, at the edges of its range too.
TEST (LockLoop, FastTanhArgumentsOverARunClampEachSampleLikeFastTanhArgument)
{
    constexpr auto limit = kelvo::dsp::fastTanhLimit;
    const std::vector<float> samples{ NAN,
                                      -INFINITY,
                                      INFINITY,
                                      -0.0f,
                                      0.0f,
                                      limit,
                                      -limit,
                                      std::nextafter (limit, INFINITY),
                                      std::nextafter (-limit, -INFINITY),
                                      std::nextafter (limit, 0.0f),
                                      3.0f,
                                      -1.0e30f,
                                      -NAN };

    for (size_t first = 0; first < 4; ++first)
    {
        std::vector<float> run (samples.begin() + (std::ptrdiff_t) first, samples.end());
        kelvo::dsp::fastTanhArguments (run.data(), run.size());

        for (size_t i = 0; i < run.size(); ++i)
            ASSERT_EQ (std::bit_cast<uint32_t> (run[i]),
                       std::bit_cast<uint32_t> (kelvo::dsp::fastTanhArgument (samples[first + i])))
                << "sample " << first + i;
    }
}

TEST (LockLoop, LoopWriteIsAnOrdinaryDelayUnlockedAndAUnityLoopLocked)
{
    // Unlocked: the source goes in and the tap comes back at the feedback.
    EXPECT_FLOAT_EQ (lock::loopWrite (0.25f, 0.5f, 0.4f, 0.0f, 1.0f), 0.25f + 0.4f * 0.5f);
    // Locked: the source is shut out and the tap recirculates at exactly unity.
    EXPECT_EQ (lock::loopWrite (0.25f, 0.5f, 0.4f, 1.0f, 0.0f), 0.5f);
    EXPECT_EQ (lock::loopWrite (0.25f, -0.123456f, 0.0f, 1.0f, 0.0f), -0.123456f);
    // Nothing that is not finite enters the loop.
    EXPECT_EQ (lock::loopWrite (NAN, 0.5f, 0.4f, 0.0f, 0.0f), 0.0f);
    EXPECT_EQ (lock::loopWrite (0.0f, INFINITY, 0.4f, 1.0f, 1.0f), 0.0f);
}

TEST (LockLoop, FullSaturationCompressesALoudLoopPassAfterPassAndSparesAQuietOne)
{
    auto loud = 1.0f;
    auto quiet = 0.001f;
    std::vector<float> loudPasses;

    for (int pass = 0; pass < 5; ++pass)
    {
        loud = lock::loopWrite (0.0f, loud, 0.4f, 1.0f, 1.0f);
        quiet = lock::loopWrite (0.0f, quiet, 0.4f, 1.0f, 1.0f);
        loudPasses.push_back (loud);
    }

    EXPECT_NEAR (loudPasses[0], std::tanh (10.0f) / 10.0f, 1e-6f);
    for (size_t i = 1; i < loudPasses.size(); ++i)
        EXPECT_LT (loudPasses[i], loudPasses[i - 1]) << "pass " << i;
    EXPECT_LT (loudPasses.back(), 0.07f);
    EXPECT_GT (quiet, 0.001f * 0.99f);

    // Half saturation applies half of the tanh curve's pull.
    const auto half = lock::loopWrite (0.0f, 1.0f, 0.0f, 1.0f, 0.5f);
    EXPECT_NEAR (half, 1.0f + (std::tanh (5.5f) / 5.5f - 1.0f) * 0.5f, 1e-6f);
}

// Steady blocks write the loop line a run at a time; each value must be the one loopWrite gives.
TEST (LockLoop, LoopWriteRunMatchesLoopWriteSampleBySample)
{
    struct Case
    {
        float feedback, lockAmount, saturation;
    };
    const Case cases[]{
        { 0.6f, 0.0f, 0.7f }, // unlocked: no saturation whatever its setting
        { 0.6f, 0.3f, 0.0f }, // locking without saturation
        { 0.6f, 0.3f, 0.7f }, // locking with it
        { 0.2f, 1.0f, 1.0f }, // locked, full drive
    };

    constexpr int n = 61;
    std::vector<float> feed (n), tap (n), out (n);
    for (int i = 0; i < n; ++i)
    {
        feed[(size_t) i] = (float) std::sin (i * 0.7) * 0.8f;
        tap[(size_t) i] = (float) std::cos (i * 0.3) * (i % 5 == 0 ? 3.0f : 0.9f);
    }
    feed[7] = NAN;
    tap[11] = INFINITY;
    tap[12] = -1.0e30f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lockAmount);
        lock::loopWriteRun (feed.data(), tap.data(), out.data(), n, c.feedback, c.lockAmount, c.saturation);

        for (size_t i = 0; i < (size_t) n; ++i)
            ASSERT_EQ (out[i], lock::loopWrite (feed[i], tap[i], c.feedback, c.lockAmount, c.saturation))
                << i;
    }
}

TEST (LockLoop, RingSineMatchesTheSineOverTheWholeTurn)
{
    constexpr int n = 200001;
    std::vector<float> phases (n), sines (n);
    for (int i = 0; i < n; ++i)
        phases[(size_t) i] = (float) (2.0 * std::numbers::pi * i / (n - 1));
    phases.back() = (float) (2.0 * std::numbers::pi); // rounds a little above 2 pi

    lock::ringSineRun (phases.data(), sines.data(), n);

    auto worst = 0.0;
    for (size_t i = 0; i < (size_t) n; ++i)
    {
        ASSERT_EQ (sines[i], lock::ringSine (phases[i]));
        worst = std::max (worst, std::abs ((double) sines[i] - std::sin ((double) phases[i])));
    }

    EXPECT_LT (worst, 3.0e-7);
    EXPECT_EQ (lock::ringSine (0.0f), 0.0f);
}

TEST (LockLoop, RingModulatorAtFullDepthMultipliesByItsCarrier)
{
    EXPECT_EQ (lock::ringModulate (0.7f, 0.9f, 0.0f), 0.7f);

    for (const auto s : { -1.0f, 0.0f, 0.5f, 1.0f })
        EXPECT_NEAR (lock::ringModulate (0.5f, s, 1.0f), 0.5f * (0.15f + 1.2020815f * s), 1e-6f) << s;
}

TEST (LockLoop, RingOscillatorAdvancesByItsFrequencyAndWraps)
{
    double phase = 0.0;
    const auto rate = 48000.0;
    EXPECT_EQ (lock::advanceRingPhase (phase, 1000.0, rate), 0.0);
    EXPECT_NEAR (phase, 2.0 * std::numbers::pi * 1000.0 / rate, 1e-12);

    // A quarter period later the sine is at its top; many periods later the phase stays in range.
    for (int i = 1; i < 12; ++i)
        lock::advanceRingPhase (phase, 1000.0, rate);
    EXPECT_NEAR (std::sin (lock::advanceRingPhase (phase, 1000.0, rate)), 1.0, 1e-9);
    for (int i = 0; i < 100000; ++i)
    {
        lock::advanceRingPhase (phase, 7919.0, rate);
        ASSERT_LE (phase, 2.0 * std::numbers::pi);
        ASSERT_GE (phase, 0.0);
    }

    // Even a frequency above the sample rate keeps the phase in range.
    lock::advanceRingPhase (phase, 8000.0, 3000.0);
    EXPECT_LE (phase, 2.0 * std::numbers::pi);
}

TEST (LockLoop, LockedLoopLengthFollowsTheOffsetAndStaysInsideTheBuffer)
{
    EXPECT_FLOAT_EQ (lock::lockedLoopMs (500.0f, 10.0f), 550.0f);
    EXPECT_FLOAT_EQ (lock::lockedLoopMs (500.0f, -10.0f), 450.0f);
    EXPECT_EQ (lock::lockedLoopMs (3900.0f, 25.0f), 4000.0f);
    EXPECT_EQ (lock::lockedLoopMs (1.0f, -25.0f), 1.0f);

    EXPECT_EQ (lock::lockedLoopSamples (550.0f, 48000.0, 192002), 26400.0f);
    EXPECT_EQ (lock::lockedLoopSamples (10.01f, 44100.0, 176402), 441.0f); // 441.44 rounds to a whole sample
    EXPECT_EQ (lock::lockedLoopSamples (4000.0f, 384000.0, 768002), 768000.0f);
    EXPECT_EQ (lock::lockedLoopSamples (1.0f, 100.0, 402), 1.0f);
}

TEST (LockLoop, GrowthLimitLetsTheLoopLengthenOnlyInRealTime)
{
    auto limit = 100.0f;
    const auto bufferLength = 1000;

    // Shortening is immediate.
    EXPECT_EQ (lock::limitGrowth (50.0f, limit, bufferLength), 50.0f);
    // Lengthening advances one sample per sample.
    std::vector<float> lengths;
    for (int i = 0; i < 5; ++i)
        lengths.push_back (lock::limitGrowth (900.0f, limit, bufferLength));
    EXPECT_EQ (lengths, (std::vector<float>{ 101.0f, 102.0f, 103.0f, 104.0f, 105.0f }));

    // The limit never passes the longest loop the buffer holds.
    for (int i = 0; i < 2000; ++i)
        lock::limitGrowth (900.0f, limit, bufferLength);
    EXPECT_EQ (limit, 998.0f);
    EXPECT_EQ (lock::limitGrowth (900.0f, limit, bufferLength), 900.0f);
}

TEST (LockLoop, WetMixCrossfadesFromTheLoopLineToLoopPlusLiveDelay)
{
    EXPECT_EQ (lock::wetMix (0.6f, 0.9f, 1.0f, 0.0f), 0.6f);
    EXPECT_FLOAT_EQ (lock::wetMix (0.6f, 0.2f, 1.0f, 1.0f), 0.8f * 0.70710677f);

    // Ducking reaches the loop only while locked.
    EXPECT_EQ (lock::duckGain (1.0f, 1.0f, 0.0f), 1.0f);
    const auto ducked = lock::duckGain (1.0f, 1.0f, 1.0f);
    EXPECT_EQ (ducked, 0.0f);
    EXPECT_FLOAT_EQ (lock::wetMix (0.6f, 0.2f, ducked, 1.0f), 0.2f * 0.70710677f);
}

TEST (LineRetiming, StretchesTheNewestMaterialToItsNewLengthJustBehindTheWritePosition)
{
    // An old ring of 40 samples with the write position at 13: the newest 10 samples are
    // the ones at 3..12, holding 3..12. Stretch them to 25 samples in a ring of 60.
    std::vector<float> line (64);
    for (size_t i = 0; i < 40; ++i)
        line[i] = (float) i;
    for (size_t i = 40; i < line.size(); ++i)
        line[i] = 99.0f;

    std::vector<float> scratch;
    kelvo::dsp::retimeLineTail (line, 40, 13, 10, 60, 25, scratch);

    for (size_t i = 0; i < 35; ++i)
        ASSERT_EQ (line[i], 0.0f) << i;
    for (int i = 0; i < 25; ++i)
    {
        const auto x = i * 10.0 / 25.0;
        const auto j = (int) x;
        const auto next = j + 1 == 10 ? 3.0 : 3.0 + j + 1;
        EXPECT_NEAR (line[(size_t) (35 + i)], 3.0 + j + (next - 3.0 - j) * (x - j), 1e-5) << i;
    }
    for (size_t i = 60; i < line.size(); ++i)
        EXPECT_EQ (line[i], 0.0f);
}

TEST (LineRetiming, CopiesAcrossTheWrapOfTheOldRing)
{
    std::vector<float> line (16);
    for (size_t i = 0; i < 10; ++i)
        line[i] = (float) (i + 1);

    std::vector<float> scratch;
    // Write position 2 in a ring of 10: the newest four are at 8, 9, 0, 1.
    kelvo::dsp::retimeLineTail (line, 10, 2, 4, 12, 4, scratch);

    EXPECT_EQ (std::vector<float> (line.begin() + 8, line.begin() + 12), (std::vector<float>{ 9, 10, 1, 2 }));
}
