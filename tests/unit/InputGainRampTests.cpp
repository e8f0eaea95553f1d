/*
 * Checks the input gain at two levels: the static mapping from decibels and bypass to a linear
 * factor, and the way process applies that factor to blocks. A ramp is first prepared with a gain
 * and bypass state; process then receives the wanted state with each block, and only a difference
 * from the prepared one starts a ramp.
 */
#include "dsp/InputGainRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using kelvo::dsp::InputGainRamp;

namespace
{
struct Block
{
    explicit Block (int n, float value = 1.0f)
        : left ((size_t) n, value)
        , right ((size_t) n, value)
    {
    }

    std::vector<float> left, right;
    // Points into the vectors above, so these must be declared first, and a copied Block would
    // still point at the original's samples.
    float* channels[2]{ left.data(), right.data() };
};
} // namespace

TEST (InputGainRamp, TargetGainClampsAndHonoursBypass)
{
    struct Case
    {
        float dB;
        bool bypass;
        double gain;
    };

    // The factor is 10^(dB/20) with dB limited to -24 to 12: 40 dB gives 10^0.6, just as 12 dB
    // does. Bypass and NaN both give unity.
    for (auto c : { Case{ 0.0f, false, 1.0 }, Case{ -6.0f, false, std::pow (10.0, -0.3) },
                    Case{ 12.0f, false, std::pow (10.0, 0.6) }, Case{ 40.0f, false, std::pow (10.0, 0.6) },
                    Case{ -60.0f, false, std::pow (10.0, -1.2) }, Case{ 12.0f, true, 1.0 },
                    Case{ std::numeric_limits<float>::quiet_NaN(), false, 1.0 } })
        EXPECT_DOUBLE_EQ (InputGainRamp::gainFor (c.dB, c.bypass), c.gain) << c.dB << " bypass " << c.bypass;
}

TEST (InputGainRamp, UnityWithNothingPendingLeavesTheBlockUntouched)
{
    InputGainRamp ramp;
    ramp.prepare (48000.0, 0.0f, false);
    Block block (64, std::numeric_limits<float>::denorm_min());
    ramp.process (block.channels, 2, 64, 0.0f, false);
    EXPECT_EQ (block.left[10], std::numeric_limits<float>::denorm_min());
}

TEST (InputGainRamp, PreparedGainAppliesWithoutARamp)
{
    InputGainRamp ramp;
    ramp.prepare (48000.0, -6.0f, false);
    Block block (4);
    ramp.process (block.channels, 2, 4, -6.0f, false);
    EXPECT_FLOAT_EQ (block.left[0], (float) std::pow (10.0, -0.3));
    EXPECT_FLOAT_EQ (block.right[3], (float) std::pow (10.0, -0.3));
}

TEST (InputGainRamp, BypassRampsToUnityOverTwentyMilliseconds)
{
    InputGainRamp ramp;
    ramp.prepare (48000.0, 12.0f, false);
    EXPECT_EQ (ramp.rampLength, 960);

    Block block (1000);
    ramp.process (block.channels, 1, 1000, 12.0f, true);

    const auto start = std::pow (10.0, 0.6);
    // Sample i has gone i + 1 steps of 960, so the first has already moved, index 479 is exactly
    // halfway (about 2.49) and index 959 lands on 1.
    EXPECT_NEAR (block.left[0], start + (1.0 - start) / 960.0, 1.0e-6);
    EXPECT_NEAR (block.left[479], start + (1.0 - start) * 0.5, 1.0e-5);
    EXPECT_EQ (block.left[959], 1.0f);
    EXPECT_EQ (block.left[999], 1.0f);
    EXPECT_EQ (block.right[0], 1.0f) << "only the first channels asked for are scaled";
}
