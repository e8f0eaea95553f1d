/*
 * Checks the output filter against independent mathematics and against itself. Gains measured by
 * running sines through the filter are compared with a closed-form second-order response, and the
 * split and stereo forms of the recursion must match the plain per-channel one exactly. Cutoff
 * movement, resonance and the fast tangent and power functions are tested on their own.
 * Coefficients are made first and passed in with each sample, while the filter object holds only
 * the state of its channels.
 */
#include "dsp/OutputFilter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <random>

using namespace kelvo::dsp;

namespace
{
constexpr double pi = 3.14159265358979323846;

/** Steady-state gain of one channel of the filter for a sine at `hz`. */
double measuredGain (float cutoff, float resonance, ResponseWeights weights, double hz, float rate = 48000.0f)
{
    OutputFilter filter;
    const auto k = SvfCoefficients::make (cutoff, rate, resonance);
    const auto settle = (int) rate; // one second: Q 10 at 100 Hz has rung down
    const auto measure = (int) rate;
    std::complex<double> sum;

    for (int i = 0; i < settle + measure; ++i)
    {
        // Computed afresh from the sample index in double precision, so no rounding error builds
        // up over the two seconds.
        const auto phase = 2.0 * pi * hz * i / rate;
        const auto y = filter.process (0, (float) std::sin (phase), k, weights, 1.0f);

        // Correlates the output with the input frequency once the filter has settled. The window
        // lasts one second, so a whole-number frequency completes whole cycles and the term at
        // twice the frequency cancels.
        if (i >= settle)
            sum += (double) y * std::polar (1.0, -phase);
    }

    // A sine of amplitude A adds up to A / 2 per sample, hence the factor of two.
    return 2.0 * std::abs (sum) / measure;
}

/** The analog prototype at the pre-warped frequency: what the trapezoidal SVF computes. */
double analyticGain (float cutoff, float resonance, ResponseWeights w, double hz, double rate = 48000.0)
{
    // Frequency relative to the cutoff, both warped by the tangent. At the cutoff omega is 1 and s
    // * s is -1, so the denominator shrinks to damping * s: the low-pass gain becomes 1 / damping
    // and the notch numerator becomes zero.
    const auto omega = std::tan (pi * hz / rate) / std::tan (pi * cutoff / rate);
    const auto damping = 1.0 / (9.3 * resonance * resonance + 0.707);
    const std::complex<double> s (0.0, omega);
    const auto denominator = s * s + damping * s + 1.0;
    const auto response =
        ((double) w.highPass * s * s + (double) w.lowPass + (double) w.notch * (s * s + 1.0)) / denominator;
    return std::abs (response);
}
} // namespace

TEST (EnvelopedCutoff, MovesByOctavesAndClamps)
{
    struct Case
    {
        float base, octaves, key, rate, hz;
    };

    // The cutoff is base * 2^(octaves * key), held between 20 Hz and the lower of 20 kHz and 0.49
    // of the sample rate. 1000 Hz with -2 octaves at key 0.5 gives 500 Hz; 8000 Hz with +2 octaves
    // would be 32000 Hz but stops at 0.49 * 22050 = 10804.5 Hz.
    for (auto c :
         { Case{ 1000.0f, 4.0f, 1.0f, 48000.0f, 16000.0f }, Case{ 2000.0f, 4.0f, 1.0f, 44100.0f, 20000.0f },
           Case{ 100.0f, -4.0f, 1.0f, 48000.0f, 20.0f }, Case{ 1000.0f, -2.0f, 0.5f, 48000.0f, 500.0f },
           Case{ 1000.0f, 0.0f, 1.0f, 48000.0f, 1000.0f }, Case{ 1000.0f, 3.0f, 0.0f, 48000.0f, 1000.0f },
           Case{ 20000.0f, 0.0f, 0.0f, 22050.0f, 10804.5f },
           Case{ 8000.0f, 2.0f, 1.0f, 22050.0f, 10804.5f } })
    {
        const auto cutoff = envelopedCutoff (c.base, c.octaves, c.key, c.rate);
        EXPECT_NEAR (cutoff.hz, c.hz, c.hz * 1.0e-5f)
            << c.base << " Hz " << c.octaves << " oct key " << c.key;
        // The reported movement is the distance actually covered, without sign, from a base that
        // is itself limited first. 2000 Hz pushed up 4 octaves stops at 20000 Hz and reports about
        // 3.32, while 20000 Hz at a 22050 Hz rate reports 0.
        const auto base = std::min (c.base, 0.49f * c.rate);
        EXPECT_NEAR (cutoff.octavesMoved, std::abs (std::log2 (c.hz / base)), 1.0e-4f);
    }
}

TEST (SvfCoefficients, ResonanceSpansQFromButterworthToTen)
{
    EXPECT_NEAR (1.0f / SvfCoefficients::make (1000.0f, 48000.0f, 0.0f).damping, 0.707f, 1.0e-6f);
    // Full resonance gives 9.3 + 0.707 = 10.007, the same curve that analyticGain uses.
    EXPECT_NEAR (1.0f / SvfCoefficients::make (1000.0f, 48000.0f, 1.0f).damping, 10.007f, 1.0e-4f);
}

TEST (OutputFilter, ResponsesMatchTheSecondOrderPrototype)
{
    // The weights are given in the order high-pass, low-pass, notch.
    const ResponseWeights highPass{ 1.0f, 0.0f, 0.0f }, lowPass{ 0.0f, 1.0f, 0.0f },
        notch{ 0.0f, 0.0f, 1.0f }, blend{ 0.25f, 0.5f, 0.25f };

    struct Case
    {
        float cutoff, resonance;
        ResponseWeights weights;
        double hz;
    };

    for (auto c : { Case{ 1000.0f, 0.0f, lowPass, 1000.0 }, Case{ 1000.0f, 1.0f, lowPass, 1000.0 },
                    Case{ 1000.0f, 0.3f, lowPass, 4000.0 }, Case{ 5000.0f, 0.5f, highPass, 5000.0 },
                    Case{ 5000.0f, 0.0f, highPass, 1250.0 }, Case{ 1000.0f, 0.0f, notch, 1000.0 },
                    Case{ 1000.0f, 0.5f, notch, 700.0 }, Case{ 1000.0f, 0.2f, blend, 1500.0 } })
    {
        const auto expected = analyticGain (c.cutoff, c.resonance, c.weights, c.hz);
        // The fixed 1.0e-4 is needed for the notch at its cutoff, where the expected gain is
        // practically zero and a purely relative tolerance would leave no room.
        EXPECT_NEAR (measuredGain (c.cutoff, c.resonance, c.weights, c.hz), expected,
                     2.0e-3 * expected + 1.0e-4)
            << c.cutoff << " Hz res " << c.resonance << " at " << c.hz << " Hz";
    }

    // At the cutoff the low-pass peaks at Q and the notch cancels.
    EXPECT_NEAR (measuredGain (1000.0f, 1.0f, lowPass, 1000.0), 10.007, 0.03);
    EXPECT_LT (measuredGain (1000.0f, 0.0f, notch, 1000.0), 1.0e-3);
}

TEST (OutputFilter, HighPassAtTwentyHertzIsNearlyTransparent)
{
    const ResponseWeights highPass{ 1.0f, 0.0f, 0.0f };

    // Even the lowest test tone lies ten times above the cutoff, where a second-order high-pass
    // loses only about 0.005 percent.
    for (auto hz : { 200.0, 1000.0, 10000.0, 20000.0 })
        EXPECT_NEAR (measuredGain (20.0f, 0.0f, highPass, hz), 1.0, 0.01) << hz;
}

TEST (OutputFilter, NonFiniteInputResetsOnlyThatChannel)
{
    OutputFilter filter;
    const auto k = SvfCoefficients::make (1000.0f, 48000.0f, 0.5f);
    const ResponseWeights lowPass{ 0.0f, 1.0f, 0.0f };

    // Gives both channels a non-zero state, so that the zeros checked later can only come from the
    // reset.
    for (int i = 0; i < 100; ++i)
    {
        filter.process (0, 0.5f, k, lowPass, 1.0f);
        filter.process (1, 0.5f, k, lowPass, 1.0f);
    }

    const auto right = filter.svfIc2[1];
    // The non-finite sample still comes out of this call; only the stored state is cleared, so
    // that the next sample is finite again.
    EXPECT_FALSE (
        std::isfinite (filter.process (0, std::numeric_limits<float>::infinity(), k, lowPass, 1.0f)));
    EXPECT_EQ (filter.svfIc1[0], 0.0f);
    EXPECT_EQ (filter.svfIc2[0], 0.0f);
    EXPECT_EQ (filter.svfIc2[1], right);
    EXPECT_TRUE (std::isfinite (filter.process (0, 0.5f, k, lowPass, 1.0f)));
}

TEST (OutputFilter, RecursionThenResponseMatchesProcessingEachSample)
{
    const auto k = SvfCoefficients::make (700.0f, 48000.0f, 0.9f);
    const ResponseWeights blend{ 0.2f, 0.5f, 0.3f };
    OutputFilter whole, split;
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (int i = 0; i < 4000; ++i)
    {
        const auto x = noise (random);
        const auto expected = whole.process (1, x, k, blend, 1.5f);
        const auto taps = split.advance (1, x, k);
        // Exact equality is intended: process must do the same arithmetic as advance followed by
        // respond. respond is static and needs only the input, the taps and the damping.
        ASSERT_EQ (OutputFilter::respond (x, taps, k.damping, blend, 1.5f), expected) << i;
        ASSERT_EQ (split.svfIc1[1], whole.svfIc1[1]) << i;
        ASSERT_EQ (split.svfIc2[1], whole.svfIc2[1]) << i;
    }
}

// The stereo recursion works both channels side by side; each must come out exactly as it does on
// its own, whatever the coefficients do from sample to sample, an overflowing input included.
TEST (OutputFilter, StereoRecursionMatchesEachChannelOnItsOwn)
{
    // Bit patterns, so that the NaNs the overflow leaves compare too.
    const auto bitsOf = [] (float x) { return std::bit_cast<uint32_t> (x); };
    OutputFilter single;
    // Different starting values per channel expose a recursion that swaps or mixes them. They must
    // be set before the stereo object is built from this filter.
    single.svfIc1 = { 0.25f, -0.5f };
    single.svfIc2 = { -0.125f, 0.75f };
    StereoSvfRecursion stereo (single);
    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (int i = 0; i < 4000; ++i)
    {
        // The cutoff cycles every 97 samples between 200 Hz and about 9107 Hz and the resonance
        // every 13, so a pair of settings repeats only after 1261 samples.
        const auto cutoff = 200.0f + 9000.0f * (float) (i % 97) / 97.0f;
        const auto k = SvfCoefficients::make (cutoff, 48000.0f, (float) (i % 13) / 13.0f);
        // One huge sample overflows the left channel. advance does not reset the state as process
        // does, so the left side stays non-finite to the end while the right must remain
        // unaffected.
        const auto left = i == 3000 ? std::numeric_limits<float>::max() : noise (random);
        const auto right = noise (random) * 3.0f;

        OutputFilter::Taps leftTaps, rightTaps;
        stereo.advance (left, right, k, leftTaps, rightTaps);
        const auto expectedLeft = single.advance (0, left, k);
        const auto expectedRight = single.advance (1, right, k);

        ASSERT_EQ (bitsOf (leftTaps.band), bitsOf (expectedLeft.band)) << i;
        ASSERT_EQ (bitsOf (leftTaps.low), bitsOf (expectedLeft.low)) << i;
        ASSERT_EQ (bitsOf (rightTaps.band), bitsOf (expectedRight.band)) << i;
        ASSERT_EQ (bitsOf (rightTaps.low), bitsOf (expectedRight.low)) << i;
    }

    OutputFilter stored;
    stereo.storeTo (stored);
    EXPECT_EQ (stored.svfIc1[1], single.svfIc1[1]);
    EXPECT_EQ (stored.svfIc2[1], single.svfIc2[1]);
    EXPECT_FALSE (std::isfinite (stored.svfIc1[0]));
}

TEST (SvfCoefficients, PrewarpingAndEnvelopeRatioAreExactToFloatPrecision)
{
    // Steps grow by one percent, up to the angle that belongs to a cutoff at 0.49 of the sample
    // rate. The reference is computed in double, and 1.2e-7 is about one float epsilon of relative
    // error.
    for (auto x = 1.0e-4f; x <= 0.49f * (float) pi; x *= 1.01f)
        EXPECT_NEAR (prewarpedTan (x) / std::tan ((double) x), 1.0, 1.2e-7) << x;

    // Covers eight octaves each way, which are ratios from 1/256 to 256.
    for (auto x = -8.0f; x <= 8.0f; x += 0.01f)
        EXPECT_NEAR (octavesToRatio (x) / std::exp2 ((double) x), 1.0, 1.2e-7) << x;
}
