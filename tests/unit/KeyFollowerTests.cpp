/*
 * Checks an envelope follower that smooths a key signal with separate attack and release
 * coefficients and returns a level derived from the envelope. setTimes comes before process, which
 * advances the envelope by one sample per call.
 */
#include "dsp/KeyFollower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using kelvo::dsp::KeyFollower;

TEST (KeyFollower, CoefficientsFollowTheTimeConstants)
{
    KeyFollower follower;
    follower.setTimes (1.0, 1000.0, 48000.0);
    // Times are in milliseconds: 1 ms at 48 kHz is 48 samples, and the coefficient is exp(-1/48).
    EXPECT_DOUBLE_EQ (follower.attackCoefficient, std::exp (-1.0 / 48.0));
    EXPECT_DOUBLE_EQ (follower.releaseCoefficient, std::exp (-1.0 / 48000.0));
}

TEST (KeyFollower, SteadyKeySettlesAtThreeTimesItsLevelCappedAtOne)
{
    struct Case
    {
        float key, level;
    };

    // The level is min(1, 3 * key), so 0.5 would give 1.5 and is capped at 1, while 0.1 gives 0.3.
    for (auto c : { Case{ 0.5f, 1.0f }, Case{ 0.1f, 0.3f }, Case{ 0.0f, 0.0f } })
    {
        KeyFollower follower;
        follower.setTimes (5.0, 150.0, 48000.0);
        float level = -1.0f;

        for (int i = 0; i < 48000; ++i)
            level = follower.process (c.key);

        EXPECT_NEAR (follower.keyEnvelope, c.key, 1.0e-6) << c.key;
        EXPECT_NEAR (level, c.level, 1.0e-5f) << c.key;
    }
}

TEST (KeyFollower, AttackIsFasterThanRelease)
{
    KeyFollower follower;
    follower.setTimes (1.0, 1000.0, 48000.0);

    for (int i = 0; i < 48; ++i) // one attack time constant
        follower.process (0.3f);

    EXPECT_NEAR (follower.keyEnvelope, 0.3 * (1.0 - std::exp (-1.0)), 1.0e-6);
    const auto peak = follower.keyEnvelope;

    for (int i = 0; i < 48; ++i)
        follower.process (0.0f);

    // 48 samples are a thousandth of the release constant, so the envelope keeps about 99.9% of
    // its peak.
    EXPECT_NEAR (follower.keyEnvelope, peak * std::exp (-48.0 / 48000.0), 1.0e-9);
}

TEST (KeyFollower, KeyOfAPairIgnoresNonFiniteSides)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // The key is half the sum of both magnitudes. A non-finite side counts as zero but the divisor
    // stays two, so 0.8 beside NaN gives 0.4.
    EXPECT_FLOAT_EQ (KeyFollower::keyOf (-0.6f, 0.2f), 0.4f);
    EXPECT_FLOAT_EQ (KeyFollower::keyOf (0.8f, nan), 0.4f);
    EXPECT_FLOAT_EQ (KeyFollower::keyOf (std::numeric_limits<float>::infinity(), -0.5f), 0.25f);

    KeyFollower follower;
    follower.keyEnvelope = nan;
    follower.sanitise();
    EXPECT_EQ (follower.keyEnvelope, 0.0);
}
