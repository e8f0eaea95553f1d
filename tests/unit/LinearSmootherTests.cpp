/*
 * Checks a linear ramp's length in samples, its exact landing on the target, and how it responds
 * to a new target midway. Apart from the length check, each test resets a smoother, jumps it to a
 * known value, then sets targets and steps it with next().
 */
#include "dsp/LinearSmoother.h"

#include <gtest/gtest.h>

using kelvo::dsp::LinearSmoother;

namespace
{
LinearSmoother preparedAt (float value, double sampleRate, double seconds)
{
    LinearSmoother s;
    s.reset (sampleRate, seconds);
    s.jumpTo (value);
    return s;
}
} // namespace

TEST (LinearSmoother, RampLengthIsTheFlooredSampleCount)
{
    struct Case
    {
        double rate, seconds;
        int samples;
    };

    // The last case gives 22050 * 0.00001 = 0.2205 samples, which floors to no ramp at all.
    for (auto c : { Case{ 48000.0, 0.03, 1440 }, Case{ 44100.0, 0.15, 6615 }, Case{ 44100.0, 0.02, 882 },
                    Case{ 22050.0, 0.00001, 0 } })
    {
        LinearSmoother s;
        s.reset (c.rate, c.seconds);
        EXPECT_EQ (s.rampLength, c.samples) << c.rate << " Hz, " << c.seconds << " s";
    }
}

TEST (LinearSmoother, ReachesTheTargetExactlyAfterTheRamp)
{
    auto s = preparedAt (0.0f, 1000.0, 0.01); // 10 samples
    s.setTarget (1.0f);

    for (int i = 1; i < 10; ++i)
        EXPECT_NEAR (s.next(), 0.1f * (float) i, 1.0e-6f) << i;

    EXPECT_EQ (s.next(), 1.0f);
    EXPECT_FALSE (s.isSmoothing());
    EXPECT_EQ (s.next(), 1.0f);
}

TEST (LinearSmoother, NewTargetRestartsFromWhereTheRampIs)
{
    auto s = preparedAt (0.0f, 1000.0, 0.01);
    s.setTarget (1.0f);

    for (int i = 0; i < 5; ++i)
        s.next();

    s.setTarget (0.0f);
    // Five of ten steps reached 0.5; the new ten-step ramp to 0 falls by 0.05 per sample, so its
    // first value is 0.45.
    EXPECT_NEAR (s.next(), 0.45f, 1.0e-6f);
    EXPECT_EQ (s.countdown, 9);
}

TEST (LinearSmoother, TargetWithinFloatToleranceDoesNotRestartTheRamp)
{
    auto s = preparedAt (0.0f, 1000.0, 0.01);
    s.setTarget (0.4f);
    s.next();
    s.next();

    s.setTarget (std::nextafter (0.4f, 1.0f));
    // Two of ten steps are used; a restart would show 10 here.
    EXPECT_EQ (s.countdown, 8);

    s.setTarget (0.41f);
    EXPECT_EQ (s.countdown, 10);
}

TEST (LinearSmoother, ZeroRampJumps)
{
    auto s = preparedAt (0.0f, 48000.0, 0.0);
    s.setTarget (0.7f);
    EXPECT_EQ (s.current, 0.7f);
    EXPECT_FALSE (s.isSmoothing());
    EXPECT_EQ (s.next(), 0.7f);
}
