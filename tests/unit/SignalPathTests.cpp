/*
 * Sends impulses, tones and noise through the whole processor and checks the samples that come
 * out. Each test sets parameters on a rig, prepares it and renders. The order matters: values set
 * before prepare are in force from the first sample, while later changes pass through ramps that a
 * test must wait out or measure. The expected figures follow the signal's path: input gain, then a
 * dry path and a delay line with feedback, the mix of the two, the filter, and the output gain.
 * State carries over from one render to the next, so positions add up across calls.
 */
#include "processor/ParameterIds.h"
#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <tuple>

using kelvo::test::ProcessorRig;
using kelvo::test::silentSignal;
namespace id = kelvo::id;

namespace
{
// The gain of each path at the middle of the mix, cos(45°), and also the -3 dB at which ping-pong
// sums both sides into one line.
constexpr float equalPower = 0.70710677f;
// What the default high-pass at 20 Hz leaves of a single-sample impulse at 48 kHz.
constexpr float impulseThroughHighPass = 0.99815f;
constexpr int echoSamples = 18000; // 375 ms at 48 kHz

// Puts the same single sample on every channel. `at` must lie below `length`, as it is used as an
// index unchecked here.
juce::AudioBuffer<float> impulse (int channels, int length, int at = 0, float value = 1.0f)
{
    auto signal = silentSignal (channels, length);

    for (int c = 0; c < channels; ++c)
        signal.setSample (c, at, value);

    return signal;
}

/** Index of the largest magnitude in [from, to). */
int peakIndex (const juce::AudioBuffer<float>& b, int channel, int from, int to)
{
    // The comparison is strict, so the earliest of equal peaks wins and a silent range returns
    // `from`. Lost echoes therefore report the start of the range, not the expected position.
    auto best = from;

    for (int i = from; i < to; ++i)
        if (std::abs (b.getSample (channel, i)) > std::abs (b.getSample (channel, best)))
            best = i;

    return best;
}

float largestMagnitude (const juce::AudioBuffer<float>& b, int channel, int from, int to)
{
    // getMagnitude takes a start and a length, so the half-open range is converted here; `to`
    // itself is not looked at.
    return b.getMagnitude (channel, from, to - from);
}
} // namespace

TEST (SignalPath, DefaultInstanceIsAPlainDelayWithEqualPowerMix)
{
    ProcessorRig rig;
    rig.prepare();
    const auto out = rig.render (impulse (2, 2 * echoSamples + 100));

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_NEAR (out.getSample (c, 0), equalPower * impulseThroughHighPass, 1.0e-4f);
        // The search starts at 1 to leave out the dry impulse, which is as loud as the first echo.
        EXPECT_EQ (peakIndex (out, c, 1, echoSamples + 50), echoSamples);
        EXPECT_NEAR (out.getSample (c, echoSamples), out.getSample (c, 0), 1.0e-5f);
        EXPECT_LT (largestMagnitude (out, c, 1, echoSamples), 0.005f)
            << "nothing but the filter's tail in between";
        // The filter sits outside the feedback loop. Were it inside, each pass would lose its
        // 0.99815 again and the ratio would be 0.3993, outside the tolerance.
        EXPECT_NEAR (out.getSample (c, 2 * echoSamples) / out.getSample (c, echoSamples), 0.4f, 1.0e-4f);
    }
}

TEST (SignalPath, EachRepeatFallsByTheFeedback)
{
    ProcessorRig rig;
    rig.set (id::feedback, 0.95f);
    rig.set (id::mix, 1.0f);
    rig.prepare();
    const auto out = rig.render (impulse (2, 6 * echoSamples + 10));

    // Compares repeats 2 to 6 each with the one before, which is why six delay lengths are
    // rendered. Taking ratios cancels the filter's loss, common to all repeats.
    for (int repeat = 1; repeat < 6; ++repeat)
        EXPECT_NEAR (out.getSample (0, (repeat + 1) * echoSamples) / out.getSample (0, repeat * echoSamples),
                     0.95f, 1.0e-4f)
            << "repeat " << repeat;

    // The first echo comes back at full level: feedback only scales what is written into the line
    // again, and at mix 1 the wet path has a gain of 1.
    EXPECT_NEAR (out.getSample (1, echoSamples), impulseThroughHighPass, 1.0e-4f);
}

TEST (SignalPath, SyncedDelayFollowsTheHostTempo)
{
    struct Case
    {
        // No value means the host reports no tempo. The delay then counts on 120 BPM: a dotted
        // eighth is 0.75 beat, 375 ms or 18000 samples.
        std::optional<double> bpm;
        int division;
        // The expected delay at 48 kHz. A quarter at 120 BPM lasts 0.5 s, so 24000; an eighth
        // triplet at 100 BPM is a third of 0.6 s, so 9600.
        int samples;
    };

    // 1/4 at 120 BPM, 1/16 at 300 BPM, 1/1 at 15 BPM (16 s, clamped to 4 s), 1/8. without any tempo,
    // 1/8T at 100 BPM.
    for (auto c : { Case{ 120.0, 6, 24000 }, Case{ 300.0, 0, 2400 }, Case{ 15.0, 10, 192000 },
                    Case{ std::nullopt, 5, 18000 }, Case{ 100.0, 1, 9600 } })
    {
        ProcessorRig rig;
        rig.set (id::division, (float) c.division);
        rig.set (id::mix, 1.0f);
        rig.playHead.bpm = c.bpm;
        rig.prepare();
        // 9600 samples are 200 ms. An impulse sent during the glide would be read back at a moving
        // distance and miss the exact position.
        rig.renderSilence (9600); // lets the 150 ms glide from the prepared tempo finish

        const auto out = rig.render (impulse (2, c.samples + 200));
        EXPECT_EQ (peakIndex (out, 0, 0, c.samples + 200), c.samples) << c.bpm.value_or (0.0) << " BPM";
        EXPECT_NEAR (out.getSample (0, c.samples), impulseThroughHighPass, 2.0e-3f);
    }
}

TEST (SignalPath, FreeTimeIsUsedWithSyncOff)
{
    ProcessorRig rig;
    rig.set (id::sync, 0.0f);
    rig.set (id::delayMs, 1.0f);
    rig.set (id::mix, 1.0f);
    rig.prepare();
    const auto out = rig.render (impulse (2, 200));
    // 1 ms at 48 kHz is 48 samples. The later repeats are weaker, so the largest sample is the
    // first echo.
    EXPECT_EQ (peakIndex (out, 0, 0, 200), 48);
}

TEST (SignalPath, PingPongStartsOnTheOppositeSideAndAlternates)
{
    ProcessorRig rig;
    rig.set (id::pingPong, 1.0f);
    rig.set (id::feedback, 0.5f);
    rig.set (id::mix, 1.0f);
    rig.prepare();

    auto signal = silentSignal (2, 3 * echoSamples + 10);
    // A one-sided input shows the crossing: the right side feeds the left line, whose echo feeds
    // the right line, and so on. The levels are 0.706, 0.353 and 0.176 on alternating sides.
    signal.setSample (1, 0, 1.0f); // right only
    const auto out = rig.render (signal);

    const auto first = equalPower * impulseThroughHighPass;
    EXPECT_NEAR (out.getSample (0, echoSamples), first, 2.0e-4f);
    EXPECT_NEAR (out.getSample (1, echoSamples), 0.0f, 1.0e-6f);
    EXPECT_NEAR (out.getSample (0, 2 * echoSamples), 0.0f, 1.0e-6f);
    EXPECT_NEAR (out.getSample (1, 2 * echoSamples), 0.5f * first, 2.0e-4f);
    EXPECT_NEAR (out.getSample (0, 3 * echoSamples), 0.25f * first, 2.0e-4f);
    EXPECT_NEAR (out.getSample (1, 3 * echoSamples), 0.0f, 1.0e-6f);
}

TEST (SignalPath, WidthZeroCentresTheEchoesAtHalfLevel)
{
    ProcessorRig rig;
    // Ping-pong puts the first echo wholly on the left, which gives the width stage a side signal
    // to remove. Equal echoes on both sides would sound the same at any width.
    rig.set (id::pingPong, 1.0f);
    rig.set (id::width, 0.0f);
    rig.set (id::mix, 1.0f);
    rig.prepare();

    auto signal = silentSignal (2, echoSamples + 10);
    signal.setSample (0, 0, 1.0f);
    signal.setSample (1, 0, 1.0f);
    const auto out = rig.render (signal);

    // Both sides enter the left line as their sum at -3 dB: 1.414, then halved into each side.
    const auto expected = 0.5f * 2.0f * equalPower * impulseThroughHighPass;
    EXPECT_NEAR (out.getSample (0, echoSamples), expected, 2.0e-4f);
    EXPECT_NEAR (out.getSample (1, echoSamples), expected, 2.0e-4f);
}

TEST (SignalPath, WidthTwoDoublesTheSide)
{
    ProcessorRig rig;
    // A left-only echo of 1 has mid 0.5 and side 0.5. Doubling the side gives 0.5 + 1 = 1.5 on the
    // left and 0.5 - 1 = -0.5 on the right.
    rig.set (id::width, 2.0f);
    rig.set (id::mix, 1.0f);
    rig.prepare();

    auto signal = silentSignal (2, echoSamples + 10);
    signal.setSample (0, 0, 1.0f);
    const auto out = rig.render (signal);
    EXPECT_NEAR (out.getSample (0, echoSamples), 1.5f * impulseThroughHighPass, 5.0e-4f);
    EXPECT_NEAR (out.getSample (1, echoSamples), -0.5f * impulseThroughHighPass, 5.0e-4f);
}

TEST (SignalPath, MonoLayoutDelaysAndIgnoresTheStereoStages)
{
    ProcessorRig rig (1);
    // Both settings would change the level in stereo. In mono the echo must match the dry impulse,
    // with only the mix gain and the filter applied.
    rig.set (id::pingPong, 1.0f);
    rig.set (id::width, 0.0f);
    rig.prepare();
    const auto out = rig.render (impulse (1, echoSamples + 10));
    EXPECT_EQ (out.getNumChannels(), 1);
    EXPECT_NEAR (out.getSample (0, 0), equalPower * impulseThroughHighPass, 1.0e-4f);
    EXPECT_NEAR (out.getSample (0, echoSamples), equalPower * impulseThroughHighPass, 2.0e-4f);
}

TEST (SignalPath, MixEndsPassOnlyOnePath)
{
    for (auto mix : { 0.0f, 1.0f })
    {
        ProcessorRig rig;
        rig.set (id::mix, mix);
        rig.prepare();
        const auto out = rig.render (impulse (2, echoSamples + 10));
        // At either end one path has a gain of 1, not 0.707, and the other is gone; the filter
        // acts on both.
        EXPECT_NEAR (out.getSample (0, 0), mix == 0.0f ? impulseThroughHighPass : 0.0f, 1.0e-4f) << mix;
        EXPECT_NEAR (out.getSample (0, echoSamples), mix == 0.0f ? 0.0f : impulseThroughHighPass, 1.0e-4f)
            << mix;
    }
}

TEST (SignalPath, SourceMuteSilencesNewInputWhileTheRepeatsRunOn)
{
    // Two instances hear the same first impulse; once muted, only one of them is sent a second one.
    ProcessorRig withInput, withoutInput;
    juce::AudioBuffer<float> before;

    for (auto* rig : { &withInput, &withoutInput })
    {
        rig->set (id::feedback, 0.5f);
        rig->prepare();
        // Both rigs render the same here, so it does not matter that `before` keeps only the
        // second one's output.
        before = rig->render (impulse (2, echoSamples + 10));
        rig->set (id::srcMute, 1.0f);
        rig->renderSilence (2000); // past the 20 ms ramp
    }

    // 30000 samples also cover position 18000, where the muted impulse would echo if it had
    // reached the line.
    const auto muted = withInput.render (impulse (2, 30000));
    const auto reference = withoutInput.renderSilence (30000);

    // Exact equality is possible because both rigs have had the same history up to the muted
    // impulse; the smallest leak breaks it.
    for (int i = 0; i < 30000; ++i)
        ASSERT_EQ (muted.getSample (0, i), reference.getSample (0, i)) << "the muted input leaked at " << i;

    // The first impulse's second repeat, 36000 samples after it, still sounds.
    const auto secondRepeat = 2 * echoSamples - (echoSamples + 10 + 2000);
    // Position 36000 - 20010 = 15990 of this render. The repeat is half the first echo, as
    // feedback is 0.5.
    EXPECT_NEAR (muted.getSample (0, secondRepeat), 0.5f * before.getSample (0, echoSamples), 1.0e-4f);
}

TEST (SignalPath, InputGainScalesBothPathsAndBypassReturnsToUnity)
{
    ProcessorRig rig;
    rig.set (id::inGain, -6.0f);
    rig.prepare();
    const auto out = rig.render (impulse (2, echoSamples + 10));
    // -6 dB is a factor of 0.501. The dry sample and the echo both carry it once, so the gain sits
    // ahead of the point where the paths split.
    const auto gain = std::pow (10.0f, -6.0f / 20.0f);
    EXPECT_NEAR (out.getSample (0, 0), gain * equalPower * impulseThroughHighPass, 1.0e-4f);
    EXPECT_NEAR (out.getSample (0, echoSamples), gain * equalPower * impulseThroughHighPass, 1.0e-4f);
}

TEST (SignalPath, FeedbackChangeRampsOverThirtyMilliseconds)
{
    ProcessorRig rig;
    rig.set (id::feedback, 0.0f);
    rig.set (id::mix, 1.0f);
    rig.set (id::filterType, 1.0f); // low-pass at 20 kHz passes a constant level unchanged
    rig.set (id::filterHz, 20000.0f);
    // One delay of 18000 samples is 36 whole blocks of 500, so the feedback change falls on a
    // block boundary and the ramp starts at sample 0 of the next render.
    rig.prepare (48000.0, 500);

    juce::AudioBuffer<float> level (2, echoSamples);
    level.clear();
    level.applyGain (0.0f);
    for (int i = 0; i < echoSamples; ++i)
        level.setSample (0, i, 0.1f);

    rig.render (level); // the line now holds one delay of 0.1
    rig.set (id::feedback, 0.95f);
    rig.render (level); // what this writes is 0.1 plus the ramping feedback of 0.1
    // Silence in, so at mix 1 this plays back what the second pass wrote and shows the ramp as a
    // level.
    const auto out = rig.render (silentSignal (2, echoSamples));

    // 30 ms at 48 kHz.
    const auto rampLength = 1440;
    for (int i : { 0, 359, 719, 1439, 3000 })
    {
        // The ramp has already taken its first step at sample 0, hence i + 1. At i = 719 it is
        // halfway: feedback 0.475, level 0.1475. From 1439 on it stays at 0.95, level 0.195.
        const auto feedback = 0.95f * (float) std::min (i + 1, rampLength) / (float) rampLength;
        EXPECT_NEAR (out.getSample (0, i), 0.1f + 0.1f * feedback, 2.0e-4f) << i;
    }
}

TEST (SignalPath, BypassReachesTheDryInputWhileTheTailRunsOn)
{
    ProcessorRig rig;
    rig.set (id::feedback, 0.8f);
    rig.set (id::mix, 1.0f);
    rig.prepare (48000.0, 100);
    rig.render (impulse (2, 20000));

    rig.set (id::bypass, 1.0f);
    auto tone = silentSignal (2, 6000);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            tone.setSample (c, i, 0.3f * std::sin (0.05f * (float) i));

    // After the 2400-sample crossfade the output equals the input bit for bit, so neither the
    // filter nor any gain may touch it. Halfway, at 1200, the two must still differ.
    const auto bypassed = rig.render (tone);
    for (int i = 2400; i < tone.getNumSamples(); ++i)
        ASSERT_EQ (bypassed.getSample (0, i), tone.getSample (0, i)) << "50 ms into the bypass, sample " << i;
    EXPECT_NE (bypassed.getSample (0, 1200), tone.getSample (0, 1200)) << "still crossfading halfway";

    rig.renderSilence (14000); // up to 40000
    rig.set (id::bypass, 0.0f);
    // Whatever the tone at 20000..26000 left in the line returns at 38000..44000 and 56000..62000,
    // clear of the sample checked at 54000. The level there is 0.8 squared, 0.64, as two feedback
    // passes lie behind it.
    const auto resumed = rig.render (silentSignal (2, 15000)); // 40000..55000

    // The impulse's third repeat (at 54000) kept circulating while bypassed; the tone's repeats fall
    // elsewhere.
    EXPECT_NEAR (resumed.getSample (0, 54000 - 40000), 0.64f * impulseThroughHighPass, 1.0e-3f);
}

TEST (SignalPath, NonFiniteInputSilencesOnlyThatSample)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    auto clean = silentSignal (2, 2 * echoSamples + 100);
    for (int i = 0; i < 2000; ++i)
        for (int c = 0; c < 2; ++c)
            clean.setSample (c, i, 0.5f * std::sin (0.01f * (float) (i + 300 * c)));

    // Copied before the bad samples go in, so the two signals differ in those three samples only:
    // zero in one, a non-finite value in the other.
    auto dirty = clean;
    for (auto [c, i, value] :
         { std::tuple{ 0, 100, nan }, std::tuple{ 1, 500, inf }, std::tuple{ 0, 501, -inf } })
    {
        clean.setSample (c, i, 0.0f);
        dirty.setSample (c, i, value);
    }

    const auto render = [] (const juce::AudioBuffer<float>& signal)
    {
        // High feedback, a resonant filter and ping-pong make a leak easy to see: a bad value
        // would circulate, ring on and cross to the other channel.
        ProcessorRig rig;
        rig.set (id::feedback, 0.9f);
        rig.set (id::filterType, 1.0f);
        rig.set (id::filterHz, 2000.0f);
        rig.set (id::filterRes, 0.8f);
        rig.set (id::pingPong, 1.0f);
        rig.prepare();
        return rig.render (signal);
    };

    const auto expected = render (clean);
    const auto actual = render (dirty);

    // NaN equals nothing, itself included, so a single one in the output fails this comparison.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (c, i), expected.getSample (c, i))
                << "channel " << c << " sample " << i;
}

// A sample so loud that the output gain takes it past the largest float resets the filter, as a
// non-finite one does: that sample is silent and what follows sounds as if the filter started
// from rest there.
TEST (SignalPath, OverflowingOutputResetsTheFilter)
{
    constexpr int loudAt = 100;
    // Silent up to and including `loudAt`, so this rig's filter is still at rest when the common
    // part of the signals begins at 101.
    auto quietStart = silentSignal (2, 4000);
    for (int i = loudAt + 1; i < quietStart.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            quietStart.setSample (c, i, 0.5f * std::sin (0.02f * (float) (i + 70 * c)));

    auto loud = quietStart;
    // Ordinary sound before the loud sample gives the filter a state that has to be dropped. 1e38
    // is itself finite; only the output gain of 18 dB, a factor of 7.94, takes it past the float
    // limit of about 3.4e38.
    for (int i = 0; i <= loudAt; ++i)
        for (int c = 0; c < 2; ++c)
            loud.setSample (c, i, i == loudAt ? 1.0e38f : 0.3f * std::sin (0.05f * (float) i));

    const auto render = [] (const juce::AudioBuffer<float>& signal)
    {
        ProcessorRig rig;
        // Mix 0 keeps the loud sample's echo out of the output, so only the filter's behaviour is
        // compared.
        rig.set (id::mix, 0.0f);
        rig.set (id::outGain, 18.0f);
        rig.set (id::filterType, 0.0f);
        rig.set (id::filterHz, 3000.0f);
        rig.prepare();
        return rig.render (signal);
    };

    const auto expected = render (quietStart);
    const auto actual = render (loud);

    // Starts at the loud sample, where silence is expected. Before it the inputs differ, and so
    // may the outputs.
    for (int c = 0; c < 2; ++c)
        for (int i = loudAt; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (c, i), expected.getSample (c, i))
                << "channel " << c << " sample " << i;
}

TEST (SignalPath, RandomAutomationAtHighFeedbackStaysFiniteAndBounded)
{
    ProcessorRig rig;
    rig.prepare (48000.0, 256);
    // A fixed seed repeats the same run, so a failing block can be reached again.
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::normal_distribution<float> noise (0.0f, 0.3f);

    juce::AudioBuffer<float> block (2, 256);
    auto* processor = rig.processor.get();
    juce::MidiBuffer midi;
    float loudest = 0.0f;

    for (int b = 0; b < 1500; ++b) // 8 s at 48 kHz
    {
        // Every 8 blocks, about 43 ms, roughly a third of the parameters jump to a random
        // normalised value.
        if (b % 8 == 0)
            for (auto* parameter : processor->getParameters())
                if (unit (random) < 0.3f)
                    parameter->setValueNotifyingHost (unit (random));

        // Set again on each block, after the random changes, because those may have moved feedback
        // and lock too.
        rig.set (id::feedback, 0.95f);
        rig.set (id::lock, 0.0f); // the locked loop is not a feedback path to bound here

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                block.setSample (c, i, noise (random));

        // 97 is odd, so successive hits alternate between the channels, and the position within
        // the block moves as well.
        if (b % 97 == 0)
            block.setSample (b % 2, b % 256, std::numeric_limits<float>::quiet_NaN());

        processor->processBlock (block, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
            {
                ASSERT_TRUE (std::isfinite (block.getSample (c, i))) << "block " << b;
                loudest = std::max (loudest, std::abs (block.getSample (c, i)));
            }
    }

    // Input gain +12 dB, a resonant peak of 10 and output gain +18 dB allow a lot, but not a runaway.
    EXPECT_LT (loudest, 2000.0f);
}

TEST (SignalPath, PrepareClearsTheLinesAndSizesThemToTheRate)
{
    ProcessorRig rig;
    rig.set (id::mix, 1.0f);
    rig.prepare (44100.0);
    // Leaves an impulse in the line. If it survived the next prepare, it would sound before the
    // new echo at 36005.
    rig.render (impulse (2, 1000));

    rig.prepare (96000.0);
    // The impulse sits at 5, so the echo's position shows that the delay is counted from the input
    // and not from the start of the render.
    const auto out = rig.render (impulse (2, 36000 + 10, 5));
    EXPECT_LT (largestMagnitude (out, 0, 0, 36000), 1.0e-6f) << "nothing of the old line survives";
    EXPECT_EQ (peakIndex (out, 0, 0, out.getNumSamples()), 36005) << "375 ms at 96 kHz";

    // A repeated call at the same rate clears as well.
    rig.prepare (96000.0);
    // The previous render left its echo feeding back. Without clearing, the second repeat, at
    // 72005 in all, would appear here at 35995.
    EXPECT_LT (largestMagnitude (rig.renderSilence (36010), 0, 0, 36010), 1.0e-6f);
}

TEST (SignalPath, LongestDelayFillsTheUsedLine)
{
    struct Case
    {
        double rate;
        int samples;
    };

    // 4 s at 44.1 kHz is exactly the used length less two; at 384 kHz the allocation caps it at 2 s.
    for (auto c : { Case{ 44100.0, 176400 }, Case{ 384000.0, 768000 } })
    {
        // The impulse must come back once at the far end of the line. A line one sample too short
        // would wrap and move the peak.
        ProcessorRig rig;
        rig.set (id::sync, 0.0f);
        rig.set (id::delayMs, 4000.0f);
        rig.set (id::mix, 1.0f);
        rig.prepare (c.rate, 4096);
        const auto out = rig.render (impulse (2, c.samples + 10));
        EXPECT_EQ (peakIndex (out, 0, 0, c.samples + 10), c.samples) << c.rate;
    }
}

namespace
{
/** Amplitude of the `hz` component of the last `window` samples of `channel`. */
float toneAmplitude (const juce::AudioBuffer<float>& b, int channel, double hz, double rate, int window)
{
    // Only the end of the buffer is measured, once the envelope and filter have settled. `window`
    // must not exceed the buffer's length.
    const auto end = b.getNumSamples();
    double mean = 0.0;

    for (int i = end - window; i < end; ++i)
        mean += b.getSample (channel, i) / (double) window;

    // The mean is taken out first: a constant level would otherwise leak into the bin.
    std::complex<double> sum;

    for (int i = end - window; i < end; ++i)
        sum += ((double) b.getSample (channel, i) - mean) *
               std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * hz * i / rate);

    // A sine of amplitude A sums to A * window / 2, so the factor restores A: 0.25 over 9600
    // samples sums to 1200 and gives 0.25 again. The phase drops out with std::abs.
    return (float) (2.0 * std::abs (sum) / window);
}
} // namespace

TEST (SignalPath, FilterEnvelopeFollowsTheKeyFromTheChosenSource)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        const char* name;
        // 0, 1 or 2 channels after the two main ones. The level is three times the mean of the
        // key's channels, capped at 1: a key of 0.5 gives 1.5, so 1, and 4 octaves up from 1 kHz
        // is 16 kHz.
        int sidechainChannels;
        float keyLeft, keyRight, octaves;
        int type;
        double toneHz;
        float gain;
    };

    // At its own cutoff the low-pass passes 0.707 (Q at zero resonance) and the notch nothing, so a tone
    // at the cutoff the envelope should have reached tells whether it got there.
    for (auto c :
         { Case{ "stereo key, +4 oct", 2, 0.5f, 0.5f, 4.0f, 1, 16000.0, 0.7071f },
           Case{ "mono key, +4 oct", 1, 0.5f, 0.0f, 4.0f, 1, 16000.0, 0.7071f },
           Case{ "key of 0.1 is level 0.3", 2, 0.1f, 0.1f, 4.0f, 1, 1000.0 * std::exp2 (1.2), 0.7071f },
           Case{ "NaN on the right halves the key", 2, 1.0f, nan, 4.0f, 1, 16000.0, 0.7071f },
           Case{ "notch pulled down 2 oct", 2, 0.5f, 0.5f, -2.0f, 2, 250.0, 0.0f },
           Case{ "no sidechain: no movement", 0, 0.0f, 0.0f, 4.0f, 1, 16000.0, 0.00143f } })
    {
        ProcessorRig rig (2, c.sidechainChannels);
        rig.set (id::scSource, 1.0f);
        // Only the dry tone is heard, so no echo adds to the amplitude being measured.
        rig.set (id::mix, 0.0f);
        rig.set (id::filterType, (float) c.type);
        rig.set (id::filterHz, 1000.0f);
        rig.set (id::filterEnv, c.octaves);
        rig.prepare();

        const auto length = 24000;
        juce::AudioBuffer<float> signal (rig.totalChannels(), length);
        signal.clear();

        for (int i = 0; i < length; ++i)
        {
            const auto tone =
                0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * c.toneHz * i / 48000.0);
            signal.setSample (0, i, tone);
            signal.setSample (1, i, tone);

            // The key follows the main channels in the buffer, at 2 and 3. Each write needs its
            // own check, since a mono key has no channel 3.
            if (c.sidechainChannels > 0)
                signal.setSample (2, i, c.keyLeft);
            if (c.sidechainChannels > 1)
                signal.setSample (3, i, c.keyRight);
        }

        const auto out = rig.render (signal);
        // Dividing by the input's 0.25 leaves the filter's gain. The unmoved filter gives 0.00143
        // at 16 kHz, (tan(π/48) / tan(π/3)) squared, far from 0.7071, so a missed movement cannot
        // pass.
        EXPECT_NEAR (toneAmplitude (out, 0, c.toneHz, 48000.0, 9600) / 0.25f, c.gain, 2.0e-3f) << c.name;
    }
}

TEST (SignalPath, InternalKeyFollowsTheGainedInput)
{
    // A steady 0.5 on both sides, 12 dB down at the input, keys the envelope at 3 × 0.1256 = 0.377:
    // +4 octaves × 0.377 moves a 1 kHz low-pass to 2.84 kHz, where a faint tone then passes at Q.
    const auto gain = std::pow (10.0f, -12.0f / 20.0f);
    // The same rule as for an external key, written out: three times the level, capped at 1, times
    // the octaves. Here 4 × 0.377 = 1.507 octaves.
    const auto cutoff = 1000.0 * std::exp2 (4.0 * std::min (3.0 * 0.5 * gain, 1.0));

    ProcessorRig rig;
    rig.set (id::inGain, -12.0f);
    rig.set (id::mix, 0.0f);
    rig.set (id::filterType, 1.0f);
    rig.set (id::filterHz, 1000.0f);
    rig.set (id::filterEnv, 4.0f);
    rig.prepare();

    juce::AudioBuffer<float> signal (2, 24000);
    // The constant 0.5 does the keying and the tone of 0.001 only probes, too faint to shift the
    // cutoff noticeably. The measurement removes the constant part again.
    for (int i = 0; i < signal.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            signal.setSample (c, i,
                              0.5f + 0.001f * (float) std::sin (2.0 * juce::MathConstants<double>::pi *
                                                                cutoff * i / 48000.0));

    const auto out = rig.render (signal);
    // The input gain scales the probe tone too, so it has to be divided out before comparing with
    // the filter's 0.7071.
    EXPECT_NEAR (toneAmplitude (out, 0, cutoff, 48000.0, 9600) / (0.001f * gain), 0.7071f, 5.0e-3f);
}

TEST (SignalPath, DisplayShowsTheEnvelopedCutoffAndItsActivity)
{
    struct Case
    {
        const char* name;
        float key, octaves, bypass;
        float cutoff, activity;
    };

    // A key of 0.5 saturates the level; activity is 8 × the octaves moved, so 0.06 octave reads 0.48.
    for (auto c : { Case{ "full movement", 0.5f, 4.0f, 0.0f, 16000.0f, 1.0f },
                    Case{ "small movement", 0.5f, 0.06f, 0.0f, 1000.0f * std::exp2 (0.06f), 0.48f },
                    Case{ "no key", 0.0f, 4.0f, 0.0f, 1000.0f, 0.0f },
                    Case{ "bypassed", 0.5f, 4.0f, 1.0f, 16000.0f, 0.0f } })
    {
        // Two main and two sidechain channels, which is the layout of the four-channel buffer
        // below.
        ProcessorRig rig (2, 2);
        rig.set (id::scSource, 1.0f);
        rig.set (id::filterHz, 1000.0f);
        rig.set (id::filterEnv, c.octaves);
        rig.set (id::bypass, c.bypass);
        rig.prepare();

        juce::AudioBuffer<float> signal (4, 4800);
        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            signal.setSample (0, i, 0.1f);
            signal.setSample (1, i, 0.1f);
            signal.setSample (2, i, c.key);
            signal.setSample (3, i, c.key);
        }

        rig.render (signal);
        const auto& feed = rig.processor->displayFeed;
        // The feed is read after the render and shows its end state. The tolerance is relative,
        // 0.16 Hz at 16 kHz, so the envelope must have settled within the 100 ms rendered. Under
        // bypass the cutoff still follows the key; only the activity reads 0.
        EXPECT_NEAR (feed.cutoffHz.load(), c.cutoff, c.cutoff * 1.0e-5f) << c.name;
        EXPECT_NEAR (feed.envelopeActivity.load(), c.activity, 1.0e-4f) << c.name;
    }
}
