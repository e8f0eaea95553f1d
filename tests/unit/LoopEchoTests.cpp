#include "dsp/LoopEcho.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
using kelvo::dsp::LoopEcho;

constexpr double rate = 48000.0;

// The echo's lines are about 6 MB; one instance per test keeps the stack out of it.
std::unique_ptr<LoopEcho> preparedEcho()
{
    auto echo = std::make_unique<LoopEcho>();
    echo->prepare (rate, true);
    return echo;
}

void run (LoopEcho& echo, int samples, float loopLength, bool enabled, bool jitter, float input = 0.0f)
{
    for (int i = 0; i < samples; ++i)
        echo.process (input, input, loopLength, enabled, jitter);
}

// Sends one impulse into a fully faded-in echo and returns how many samples later
// the left output peaks.
int firstEchoDelay (LoopEcho& echo, float loopLength, bool jitter, int searchLength)
{
    echo.process (1.0f, 1.0f, loopLength, true, jitter);
    auto best = 0.0f;
    auto bestIndex = -1;
    for (int i = 1; i <= searchLength; ++i)
    {
        const auto out = std::abs (echo.process (0.0f, 0.0f, loopLength, true, jitter).left);
        if (out > best)
        {
            best = out;
            bestIndex = i;
        }
    }
    return bestIndex;
}
} // namespace

TEST (LoopEcho, JitterModeReachesFullLevelAfterThreeSeconds)
{
    auto echo = preparedEcho();
    const auto threeSeconds = (int) (3.0 * rate);

    run (*echo, threeSeconds - 100, 24000.0f, true, true);
    EXPECT_LT (echo->fade, 1.0);
    EXPECT_GT (echo->fade, 0.999);

    run (*echo, 101, 24000.0f, true, true);
    EXPECT_EQ (echo->fade, 1.0);
    EXPECT_TRUE (echo->jitterMode);
}

TEST (LoopEcho, EchoArrivesAtThreeQuartersOfTheLoopInJitterModeAndAtTheLoopOtherwise)
{
    struct Case
    {
        bool jitter;
        float loopLength;
        double expectedDelay;
        double wobble; // the read-position modulation depth of the mode
    };
    const Case cases[]{
        { true, 8000.0f, 6000.0, 6000.0 * 0.015 },
        { false, 8000.0f, 8000.0, rate * 0.0007 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.jitter ? "jitter" : "ping-pong");
        auto echo = preparedEcho();
        // Fade fully in on silence, then measure one impulse.
        run (*echo, (int) (3.0 * rate), c.loopLength, true, c.jitter);
        ASSERT_EQ (echo->fade, 1.0);

        const auto delay = firstEchoDelay (*echo, c.loopLength, c.jitter, 12000);
        EXPECT_NEAR (delay, c.expectedDelay, c.wobble + 1.0);
    }
}

TEST (LoopEcho, PingPongModeFadesInOverTwiceTheLoopBetweenPointTwoAndTwoSeconds)
{
    struct Case
    {
        float loopLength;
        double fadeSeconds;
    };
    const Case cases[]{
        { 1000.0f, 0.2 },   // 2 x 21 ms is below the shortest fade
        { 24000.0f, 1.0 },  // 2 x 0.5 s
        { 144000.0f, 2.0 }, // 2 x 3 s is above the longest fade
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.loopLength);
        auto echo = preparedEcho();
        const auto fadeSamples = (int) std::round (c.fadeSeconds * rate);

        run (*echo, fadeSamples - 2, c.loopLength, true, false);
        EXPECT_LT (echo->fade, 1.0);
        run (*echo, 3, c.loopLength, true, false);
        EXPECT_EQ (echo->fade, 1.0);
    }
}

TEST (LoopEcho, DisablingFadesOutOverTwoHundredMillisecondsThenResets)
{
    auto echo = preparedEcho();
    run (*echo, (int) (3.0 * rate), 6000.0f, true, true, 0.5f);
    ASSERT_EQ (echo->fade, 1.0);
    ASSERT_GT (echo->filled, 0);

    run (*echo, (int) (0.2 * rate) - 2, 6000.0f, false, true, 0.5f);
    EXPECT_GT (echo->fade, 0.0);
    EXPECT_GT (echo->filled, 0);

    run (*echo, 3, 6000.0f, false, true, 0.5f);
    EXPECT_EQ (echo->fade, 0.0);

    // The first silent disabled step resets: nothing stale can be read back later.
    const auto out = echo->process (0.5f, 0.5f, 6000.0f, false, false);
    EXPECT_EQ (out.left, 0.0f);
    EXPECT_EQ (out.right, 0.0f);
    EXPECT_EQ (echo->filled, 0);
    EXPECT_EQ (echo->writeIndex, 0);
    EXPECT_FALSE (echo->jitterMode);
}

TEST (LoopEcho, SwitchingModeWhileSoundingFadesOutThenRestartsInTheNewMode)
{
    auto echo = preparedEcho();
    run (*echo, (int) rate, 6000.0f, true, true, 0.3f);
    const auto fadeBefore = echo->fade;
    ASSERT_GT (fadeBefore, 0.0);

    echo->process (0.3f, 0.3f, 6000.0f, true, false);
    EXPECT_TRUE (echo->jitterMode) << "must not jump modes while audible";
    EXPECT_LT (echo->fade, fadeBefore);

    run (*echo, (int) (0.2 * rate) + 2, 6000.0f, true, false, 0.3f);
    EXPECT_FALSE (echo->jitterMode);
    EXPECT_GT (echo->fade, 0.0) << "fading in again in the new mode";
}

TEST (LoopEcho, NonFiniteInputCountsAsSilence)
{
    auto echo = preparedEcho();
    auto reference = preparedEcho();

    for (int i = 0; i < 30000; ++i)
    {
        const auto bad = i % 7 == 0 ? std::nanf ("") : (i % 11 == 0 ? INFINITY : 0.0f);
        const auto a = echo->process (bad, -bad, 4000.0f, true, true);
        const auto b = reference->process (0.0f, 0.0f, 4000.0f, true, true);
        ASSERT_TRUE (std::isfinite (a.left) && std::isfinite (a.right));
        ASSERT_EQ (a.left, b.left);
        ASSERT_EQ (a.right, b.right);
    }
}

TEST (LoopEcho, PreparationKeepsALockedEchoAtTheSameRateOnly)
{
    struct Case
    {
        double newRate;
        bool lockOn;
        bool keeps;
    };
    const Case cases[]{
        { rate, true, true },
        { rate, false, false },
        { 96000.0, true, false },
    };

    for (const auto& c : cases)
    {
        auto echo = preparedEcho();
        run (*echo, 5000, 3000.0f, true, true, 0.2f);
        const auto filledBefore = echo->filled;

        echo->prepare (c.newRate, c.lockOn);

        EXPECT_EQ (echo->filled, c.keeps ? filledBefore : 0);
        EXPECT_EQ (echo->sampleRate, c.newRate);
        EXPECT_DOUBLE_EQ (echo->lowpassCoefficient,
                          1.0 - std::exp (-2.0 * std::numbers::pi * 6000.0 / c.newRate));
    }
}

// The processor hands steady blocks to the echo as runs; a run must give exactly what the same
// samples give one at a time, through every change of state the echo goes through.
TEST (LoopEcho, RunsMatchSampleBySampleProcessing)
{
    struct Stretch
    {
        const char* what;
        int samples;
        float loopLength;
        float lengthStep; // added per sample: a loop that grows under its growth limit
        bool enabled;
        bool jitter;
    };
    const Stretch stretches[]{
        { "jitter fading in", 30000, 24000.0f, 0.0f, true, true },
        { "loop growing", 6000, 8000.0f, 1.0f, true, true },
        { "too short to work in chunks", 3000, 5.0f, 0.0f, true, true },
        { "chunks cut short by the loop", 3000, 70.0f, 0.0f, true, true },
        { "jitter faded in, fade and gate at rest", 120000, 24000.0f, 0.0f, true, true },
        { "switching mode while sounding", 15000, 9000.0f, 0.0f, true, false },
        { "ping-pong mode", 20000, 3000.0f, 0.0f, true, false },
        { "disabled, fading out and resetting", 12000, 3000.0f, 0.0f, false, false },
        { "silent", 2000, 3000.0f, 0.0f, false, true },
        { "starting again", 20000, 2000.0f, 0.0f, true, true },
    };

    auto single = preparedEcho();
    auto chunked = preparedEcho();
    // Start near the end of the lines so that the writes wrap around within the test.
    single->writeIndex = chunked->writeIndex = LoopEcho::lineLength - 40000;

    std::vector<float> left (1024), right (1024), lengths (1024), outLeft (1024), outRight (1024);
    auto phase = 0.0;
    auto runLength = 1;

    for (const auto& stretch : stretches)
    {
        SCOPED_TRACE (stretch.what);

        for (int done = 0; done < stretch.samples;)
        {
            // Runs of every length from 1 to 1000 samples, and the odd non-finite input.
            runLength = (runLength * 37 + 11) % 1000 + 1;
            const auto n = std::min (runLength, stretch.samples - done);

            for (int i = 0; i < n; ++i, phase += 0.05)
            {
                left[(size_t) i] = (float) (0.6 * std::sin (phase));
                right[(size_t) i] =
                    (done + i) % 4001 == 17 ? std::nanf ("") : (float) (0.4 * std::cos (phase * 1.3));
                lengths[(size_t) i] = stretch.loopLength + stretch.lengthStep * (float) (done + i);
            }

            // A run of one loop length goes through either form, turn about.
            if (stretch.lengthStep == 0.0f && runLength % 2 == 1)
                chunked->process (left.data(), right.data(), stretch.loopLength, outLeft.data(),
                                  outRight.data(), n, stretch.enabled, stretch.jitter);
            else
                chunked->process (left.data(), right.data(), lengths.data(), outLeft.data(), outRight.data(),
                                  n, stretch.enabled, stretch.jitter);

            for (int i = 0; i < n; ++i)
            {
                const auto out = single->process (left[(size_t) i], right[(size_t) i], lengths[(size_t) i],
                                                  stretch.enabled, stretch.jitter);
                ASSERT_EQ (out.left, outLeft[(size_t) i]) << "sample " << done + i;
                ASSERT_EQ (out.right, outRight[(size_t) i]) << "sample " << done + i;
            }

            done += n;
        }

        EXPECT_EQ (single->writeIndex, chunked->writeIndex);
        EXPECT_EQ (single->filled, chunked->filled);
        EXPECT_EQ (single->fade, chunked->fade);
        EXPECT_EQ (single->gate, chunked->gate);
        EXPECT_EQ (single->gatePhase, chunked->gatePhase);
        EXPECT_EQ (single->lfoPhase, chunked->lfoPhase);
        EXPECT_EQ (single->lowpass, chunked->lowpass);
    }
}

// A non-finite value in a line (which no write can produce) resets the echo at that sample in a
// run just as it does sample by sample.
TEST (LoopEcho, RunResetsAtANonFiniteReadLikeSampleBySample)
{
    auto single = preparedEcho();
    auto chunked = preparedEcho();
    run (*single, 10000, 4000.0f, true, true, 0.3f);
    run (*chunked, 10000, 4000.0f, true, true, 0.3f);

    // Poison what the next run will read a few samples in.
    const auto poisoned = (size_t) (single->writeIndex - 3000 + 10);
    single->buffers[1][poisoned] = chunked->buffers[1][poisoned] = std::nanf ("");

    std::vector<float> input (200, 0.3f), lengths (200, 4000.0f), outLeft (200), outRight (200);
    chunked->process (input.data(), input.data(), lengths.data(), outLeft.data(), outRight.data(), 200, true,
                      true);

    auto resets = 0;
    for (size_t i = 0; i < input.size(); ++i)
    {
        const auto filledBefore = single->filled;
        const auto out = single->process (0.3f, 0.3f, 4000.0f, true, true);
        resets += single->filled < filledBefore ? 1 : 0;
        ASSERT_EQ (out.left, outLeft[i]) << i;
        ASSERT_EQ (out.right, outRight[i]) << i;
    }

    EXPECT_EQ (resets, 1);
    EXPECT_EQ (single->writeIndex, chunked->writeIndex);
    EXPECT_EQ (single->fade, chunked->fade);
}
