#include "dsp/LoopEcho.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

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
