#include "processor/DelayProcessor.h"
#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace id = kelvo::id;

namespace
{
using Signal = std::function<float (int64_t)>;

float silence (int64_t)
{
    return 0.0f;
}

Signal noise (unsigned seed, float level = 0.5f)
{
    auto generator = std::make_shared<std::minstd_rand> (seed);
    return [generator, level] (int64_t)
    { return level * (std::uniform_real_distribution<float> (-1.0f, 1.0f) (*generator)); };
}

Signal sine (double hz, double rate, float level)
{
    return [=] (int64_t n)
    { return level * (float) std::sin (2.0 * std::numbers::pi * hz * (double) n / rate); };
}

// A stereo (or mono) processor driven block by block, as a host would, with a free delay
// time, no feedback and only the wet signal at the output unless a test says otherwise.
struct LockRig
{
    explicit LockRig (double sampleRate = 48000.0, int blockSizeToUse = 256, int channelsToUse = 2)
        : rate (sampleRate)
        , blockSize (blockSizeToUse)
        , channels (channelsToUse)
        , processor (std::make_unique<DelayProcessor>())
    {
        set (id::sync, 0.0f);
        set (id::feedback, 0.0f);
        set (id::mix, 1.0f);

        auto layout = processor->getBusesLayout();
        const auto main = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        layout.inputBuses.getReference (0) = main;
        layout.outputBuses.getReference (0) = main;
        EXPECT_TRUE (processor->setBusesLayout (layout));
        prepare (rate);
    }

    void set (const char* parameterId, float value)
    {
        auto* parameter = processor->presetState.getParameter (parameterId);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    void prepare (double newRate)
    {
        rate = newRate;
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
    }

    // Runs whole blocks covering at least `samples` samples; returns the left output and
    // keeps the right one in `right`. The input goes to the right at rightInputGain.
    std::vector<float> run (int64_t samples, const Signal& input = silence,
                            const std::function<void (int64_t)>& afterBlock = {})
    {
        std::vector<float> out;
        out.reserve ((size_t) samples + (size_t) blockSize);
        right.clear();
        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;

        for (int64_t done = 0; done < samples; done += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = input (position + i);
                buffer.setSample (0, i, x);
                if (channels > 1)
                    buffer.setSample (1, i, x * rightInputGain);
            }
            processor->processBlock (buffer, midi);
            position += blockSize;
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            if (channels > 1)
                right.insert (right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + blockSize);
            if (afterBlock)
                afterBlock (position);
        }
        return out;
    }

    int64_t seconds (double s) const { return (int64_t) std::llround (s * rate); }

    const LoopSnapshot& snapshot() { return processor->displayFeed.readSnapshot(); }
    float loopLength() const { return processor->displayFeed.loopLengthSamples.load(); }

    double rate;
    int blockSize;
    int channels;
    int64_t position = 0;
    float rightInputGain = 1.0f;
    std::vector<float> right;
    std::unique_ptr<DelayProcessor> processor;
};

float peakOf (const LoopSnapshot& snapshot)
{
    return *std::max_element (snapshot.peaks.begin(), snapshot.peaks.end());
}

double rms (const std::vector<float>& x, size_t from, size_t count)
{
    auto sum = 0.0;
    for (auto i = from; i < from + count; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) count);
}

float maxDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from = 0)
{
    auto worst = 0.0f;
    for (auto i = from; i < std::min (a.size(), b.size()); ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    return worst;
}

// Delay, lock and let the 40 ms lock crossfade settle.
void lockAfter (LockRig& rig, float delayMs, const Signal& before, int64_t samplesBefore)
{
    rig.set (id::delayMs, delayMs);
    rig.run (samplesBefore, before);
    rig.set (id::lock, 1.0f);
}
} // namespace

TEST (LockEngine, LockedLoopRepeatsExactlyForMinutesWhileTheLiveLineKeepsDelaying)
{
    // 20 ms at 48 kHz: short enough that every sample of the loop lands in a display bin.
    constexpr int loopSamples = 960;
    LockRig rig;
    lockAfter (rig, 20.0f, noise (1), rig.seconds (0.5));
    rig.run (rig.seconds (0.1));

    const auto reference = rig.snapshot();
    ASSERT_EQ (reference.lengthSamples, loopSamples);
    ASSERT_GT (peakOf (reference), 0.1f);

    // Two minutes of new input: the live line delays it, the loop never takes it in.
    auto mismatches = 0;
    const auto out = rig.run (rig.seconds (120.0), noise (2),
                              [&] (int64_t)
                              {
                                  const auto& now = rig.snapshot();
                                  mismatches += now.peaks == reference.peaks ? 0 : 1;
                              });
    EXPECT_EQ (mismatches, 0);
    EXPECT_EQ (rig.snapshot().lengthSamples, loopSamples);

    // The new input comes through the live line: the output is not just the loop.
    const auto quietLoop = rig.run (rig.seconds (2.0), silence);
    const auto tail = quietLoop.size() - (size_t) rig.seconds (1.0);
    const auto liveAndLoop = rms (out, out.size() - (size_t) rig.seconds (1.0), (size_t) rig.seconds (1.0));
    const auto loopOnly = rms (quietLoop, tail, (size_t) rig.seconds (1.0));
    EXPECT_GT (liveAndLoop, loopOnly * 1.2);

    // With the live line silent the output is the loop alone, one loop length after another.
    for (auto i = tail; i < quietLoop.size(); ++i)
        ASSERT_NEAR (quietLoop[i], quietLoop[i - loopSamples], 1.0e-5f) << i;
}

TEST (LockEngine, LiveInputAfterTheLockIsDelayedButNeverEntersTheLoop)
{
    LockRig withClick, without;
    for (auto* rig : { &withClick, &without })
    {
        lockAfter (*rig, 100.0f, noise (3), rig->seconds (0.3));
        rig->run (rig->seconds (0.2));
    }

    const auto click = [start = withClick.position] (int64_t n) { return n == start + 100 ? 1.0f : 0.0f; };
    const auto a = withClick.run (withClick.seconds (2.0), click);
    const auto b = without.run (without.seconds (2.0));

    std::vector<float> difference (a.size());
    std::transform (a.begin(), a.end(), b.begin(), difference.begin(), std::minus<>());

    // The click is heard once through the live line, 100 ms (4800 samples) later, at -3 dB.
    const auto echoAt = (size_t) (100 + 4800);
    EXPECT_NEAR (difference[echoAt], 0.70710677f, 0.01f);
    // ... and never again: it did not enter the loop.
    const auto later = std::max_element (difference.begin() + (long) echoAt + 200, difference.end(),
                                         [] (float x, float y) { return std::abs (x) < std::abs (y); });
    EXPECT_LT (std::abs (*later), 0.01f);
}

// While the loop is frozen, the live line keeps its own feedback: a click after the lock repeats
// every delay, each repeat lower by the feedback, in stereo and in mono alike.
TEST (LockEngine, LiveLineKeepsRepeatingWithItsFeedbackWhileLocked)
{
    for (const auto channels : { 2, 1 })
    {
        SCOPED_TRACE (channels);
        LockRig withClick (48000.0, 256, channels), without (48000.0, 256, channels);
        for (auto* rig : { &withClick, &without })
        {
            rig->set (id::feedback, 0.5f);
            lockAfter (*rig, 100.0f, noise (5), rig->seconds (0.3));
            rig->run (rig->seconds (0.2));
        }

        const auto click = [start = withClick.position] (int64_t n)
        { return n == start + 100 ? 1.0f : 0.0f; };
        const auto a = withClick.run (withClick.seconds (1.0), click);
        const auto b = without.run (without.seconds (1.0));

        // Mono has no ping-pong crossing; the repeats fall by 0.5 each time, at -3 dB in the locked sum.
        for (int repeat = 1; repeat <= 3; ++repeat)
        {
            const auto at = (size_t) (100 + repeat * 4800);
            const auto expected = 0.70710677f * std::pow (0.5f, (float) (repeat - 1));
            EXPECT_NEAR (a[at] - b[at], expected, 0.01f) << "repeat " << repeat;
        }
    }
}

TEST (LockEngine, LockTimeOffsetGlidesTheLoopToItsNewLength)
{
    struct Case
    {
        float offset;
        float expectedMs;
    };
    for (const auto& c : { Case{ 10.0f, 550.0f }, Case{ -10.0f, 450.0f } })
    {
        SCOPED_TRACE (c.offset);
        LockRig rig;
        lockAfter (rig, 500.0f, noise (4), rig.seconds (0.6));
        rig.run (rig.seconds (0.1));
        ASSERT_EQ (rig.loopLength(), 24000.0f);

        rig.set (id::lockTimeOffset, c.offset);
        EXPECT_FLOAT_EQ (rig.processor->getLockedLoopMs(), c.expectedMs);

        // A 150 ms glide: half-way after 75 ms, there after 150 ms.
        rig.run (rig.seconds (0.075));
        const auto expectedSamples = c.expectedMs * 48.0f;
        EXPECT_NEAR (rig.loopLength(), (24000.0f + expectedSamples) * 0.5f, 150.0f);
        rig.run (rig.seconds (0.08));
        EXPECT_EQ (rig.loopLength(), expectedSamples);
        EXPECT_EQ (rig.snapshot().lengthSamples, (int) expectedSamples);
    }
}

TEST (LockEngine, LockedLoopLengthensNoFasterThanRealTime)
{
    LockRig rig;
    lockAfter (rig, 100.0f, noise (5), rig.seconds (0.3));
    const auto lockedAt = rig.position;
    rig.run (rig.blockSize);
    rig.set (id::delayMs, 1000.0f);

    // The ramp alone would reach 48000 samples 150 ms after the change; the limit lets
    // the loop be at most its 4800 samples at onset plus the time since the onset.
    std::vector<std::pair<double, float>> lengths;
    rig.run (rig.seconds (1.2), silence,
             [&] (int64_t) { lengths.emplace_back ((double) (rig.position - lockedAt), rig.loopLength()); });

    for (const auto& [sinceLock, length] : lengths)
        ASSERT_LE (length, 4800.0 + sinceLock) << sinceLock;

    const auto lengthAt = [&] (double seconds)
    {
        return std::find_if (lengths.begin(), lengths.end(),
                             [&] (const auto& entry) { return entry.first >= seconds * 48000.0; })
            ->second;
    };
    EXPECT_NEAR (lengthAt (0.5), 4800.0f + 24000.0f, 300.0f);
    EXPECT_LT (lengthAt (0.85), 48000.0f);
    EXPECT_EQ (lengthAt (0.91), 48000.0f);
}

TEST (LockEngine, FullSaturationCompressesAFullScaleLoopOverPasses)
{
    struct Case
    {
        float saturation;
        float lowest, highest; // the loop's peak after ten passes
    };
    for (const auto& c : { Case{ 0.0f, 0.99f, 1.01f }, Case{ 1.0f, 0.0f, 0.06f } })
    {
        SCOPED_TRACE (c.saturation);
        LockRig rig;
        rig.set (id::lockSat, c.saturation);
        const auto fullScale = sine (1000.0, 48000.0, 1.0f);
        lockAfter (rig, 50.0f, fullScale, rig.seconds (0.2));

        std::vector<float> passPeaks;
        rig.run (rig.seconds (0.5), fullScale,
                 [&] (int64_t) { passPeaks.push_back (peakOf (rig.snapshot())); });

        EXPECT_GE (passPeaks.back(), c.lowest);
        EXPECT_LE (passPeaks.back(), c.highest);
        EXPECT_TRUE (std::is_sorted (passPeaks.rbegin(), passPeaks.rend())) << "no pass grows louder";
    }
}

TEST (LockEngine, RingModulationIsOffAtHalfAHertzAndBelow)
{
    const auto render = [] (float ringHz)
    {
        LockRig rig;
        rig.set (id::lockRing, ringHz);
        EXPECT_EQ (rig.processor->presetState.getRawParameterValue (id::lockRing)->load(), ringHz);
        lockAfter (rig, 100.0f, noise (6), rig.seconds (0.3));
        return rig.run (rig.seconds (1.5));
    };

    const auto plain = render (0.0f);
    EXPECT_EQ (render (0.5f), plain);
    EXPECT_GT (maxDifference (render (0.6f), plain), 0.05f);
    EXPECT_GT (maxDifference (render (200.0f), plain), 0.05f);
}

TEST (LockEngine, JitterEchoSoundsOnlyOnALockedLoop)
{
    const auto render = [] (bool locked, bool jitter)
    {
        LockRig rig;
        rig.set (id::lockJitter, jitter ? 1.0f : 0.0f);
        rig.set (id::delayMs, 100.0f);
        rig.run (rig.seconds (0.3), noise (7));
        rig.set (id::lock, locked ? 1.0f : 0.0f);
        return rig.run (rig.seconds (4.0), noise (8));
    };

    EXPECT_EQ (render (false, true), render (false, false));

    const auto plain = render (true, false);
    const auto thick = render (true, true);
    std::vector<float> echo (plain.size());
    std::transform (thick.begin(), thick.end(), plain.begin(), echo.begin(), std::minus<>());

    // The echo fades in over 3 s: louder in its last second than in its first.
    const auto second = (size_t) 48000;
    EXPECT_GT (rms (echo, 3 * second, second), 2.0 * rms (echo, 0, second));
    EXPECT_GT (rms (echo, 3 * second, second), 0.01);
}

TEST (LockEngine, PingPongAfterTheLockBringsInTheLoopEchoInsteadOfBouncingTheLoop)
{
    // A loop of noise on the left only, captured without ping-pong.
    LockRig steady, switched;
    for (auto* rig : { &steady, &switched })
    {
        rig->rightInputGain = 0.0f;
        lockAfter (*rig, 100.0f, noise (13), rig->seconds (0.3));
        rig->run (rig->seconds (0.1));
    }

    switched.set (id::pingPong, 1.0f);
    const auto steadyLeft = steady.run (steady.seconds (1.0));
    const auto switchedLeft = switched.run (switched.seconds (1.0));

    // A bouncing loop would move the left loop to the right on the next pass; the echo that
    // ping-pong brings in instead is far quieter and starts from nothing.
    const auto pass = (size_t) 4800;
    EXPECT_LT (rms (steady.right, pass, pass), 1.0e-6);
    EXPECT_LT (rms (switched.right, pass, pass), 0.01);
    EXPECT_GT (rms (steadyLeft, pass, pass), 0.1) << "the loop itself sounds on the left";

    // The echo fades in over twice the loop length (0.2 s here) and then stays.
    const auto echoEarly = rms (switched.right, 0, 2400);
    const auto echoLate = rms (switched.right, 4 * pass, 4 * pass);
    EXPECT_GT (echoLate, 10.0 * echoEarly);
    EXPECT_GT (maxDifference (switchedLeft, steadyLeft, 4 * pass), 1.0e-3f);
}

TEST (LockEngine, MonoLayoutLoopsExactlyAndHearsTheJitterEcho)
{
    const auto render = [] (bool jitter, std::vector<int>& snapshotChanges)
    {
        LockRig rig (48000.0, 256, 1);
        rig.set (id::lockJitter, jitter ? 1.0f : 0.0f);
        lockAfter (rig, 100.0f, noise (14), rig.seconds (0.3));
        // Past the 40 ms crossfade and the two loop lengths an outline can reach back over.
        rig.run (rig.seconds (0.3), noise (15));
        const auto reference = rig.snapshot().peaks;
        auto changes = 0;
        const auto out = rig.run (rig.seconds (4.0), noise (16),
                                  [&] (int64_t) { changes += rig.snapshot().peaks == reference ? 0 : 1; });
        snapshotChanges.push_back (changes);
        return out;
    };

    std::vector<int> snapshotChanges;
    const auto plain = render (false, snapshotChanges);
    const auto thick = render (true, snapshotChanges);

    EXPECT_EQ (snapshotChanges, (std::vector<int>{ 0, 0 })) << "the echo never feeds the loop";
    EXPECT_GT (maxDifference (thick, plain, (size_t) 3 * 48000), 0.01f);
    EXPECT_TRUE (std::all_of (thick.begin(), thick.end(), [] (float x) { return std::isfinite (x); }));
}

// With the same audio on both sides, a stereo loop sounds the echo's left side on the left and its
// right side on the right; a mono layout hears the two averaged, so its output is the mean of the
// stereo pair's.
TEST (LockEngine, MonoLayoutHearsTheAverageOfTheEchosTwoSides)
{
    LockRig mono (48000.0, 256, 1), stereo (48000.0, 256, 2);
    for (auto* rig : { &mono, &stereo })
    {
        rig->set (id::lockJitter, 1.0f);
        lockAfter (*rig, 100.0f, noise (21), rig->seconds (0.3));
    }

    const auto monoOut = mono.run (mono.seconds (3.5));
    const auto left = stereo.run (stereo.seconds (3.5));

    auto worst = 0.0f, sides = 0.0f;
    for (auto i = (size_t) (3 * 48000); i < left.size(); ++i)
    {
        worst = std::max (worst, std::abs (monoOut[i] - (left[i] + stereo.right[i]) * 0.5f));
        sides = std::max (sides, std::abs (left[i] - stereo.right[i]));
    }

    EXPECT_GT (sides, 0.01f) << "the echo's sides differ, so the average tells them apart";
    EXPECT_LT (worst, 1.0e-5f);
}

TEST (LockEngine, OutlineOfALoopCarriedIntoAMonoLayoutShowsOnlyItsChannel)
{
    // A stereo loop, quiet on the left and loud on the right, kept locked into a mono layout.
    LockRig rig;
    rig.rightInputGain = 4.0f;
    lockAfter (rig, 50.0f, noise (17, 0.05f), rig.seconds (0.3));
    rig.run (rig.seconds (0.3));
    ASSERT_GT (peakOf (rig.snapshot()), 0.1f);

    auto layout = rig.processor->getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (rig.processor->setBusesLayout (layout));
    rig.channels = 1;
    rig.prepare (48000.0);
    rig.run (rig.blockSize);

    EXPECT_GT (peakOf (rig.snapshot()), 0.01f) << "the mono loop plays on";
    EXPECT_LE (peakOf (rig.snapshot()), 0.05f);
}

TEST (LockEngine, DuckingSilencesTheLockedLoopButNotTheLiveDelay)
{
    const auto loudKey = sine (1000.0, 48000.0, 0.9f);
    const auto render = [&] (float duck, bool locked, const Signal& beforeLock)
    {
        LockRig rig;
        rig.set (id::scDuck, duck);
        rig.set (id::delayMs, 100.0f);
        rig.run (rig.seconds (0.3), beforeLock);
        rig.set (id::lock, locked ? 1.0f : 0.0f);
        return rig.run (rig.seconds (1.5), loudKey);
    };

    // Locked: fully ducked, a loop of noise sounds like a loop of silence.
    const auto ducked = render (1.0f, true, noise (9));
    const auto emptyLoop = render (1.0f, true, silence);
    const auto undoubled = render (0.0f, true, noise (9));
    const auto from = (size_t) 48000;
    EXPECT_LT (maxDifference (ducked, emptyLoop, from), 1.0e-3f);
    EXPECT_GT (maxDifference (undoubled, emptyLoop, from), 0.1f);
    EXPECT_GT (rms (ducked, from, 24000), 0.3) << "the live delay of the loud input stays";

    // Unlocked the ducker does nothing at all.
    EXPECT_EQ (render (1.0f, false, noise (9)), render (0.0f, false, noise (9)));
}

TEST (LockEngine, UnlockingLetsTheLoopDecayWithTheFeedback)
{
    LockRig rig;
    rig.set (id::feedback, 0.5f);
    lockAfter (rig, 50.0f, noise (10), rig.seconds (0.3));

    // Locked: the loop holds its level although the feedback is 0.5.
    std::vector<float> lockedPeaks;
    rig.run (rig.seconds (1.0), silence, [&] (int64_t) { lockedPeaks.push_back (peakOf (rig.snapshot())); });
    EXPECT_EQ (lockedPeaks[lockedPeaks.size() / 2], lockedPeaks.back());

    rig.set (id::lock, 0.0f);
    const auto out = rig.run (rig.seconds (0.5));

    // Each 50 ms pass after the 40 ms crossfade comes back at half the level of the last.
    const auto pass = (size_t) 2400;
    for (size_t k = 2; k < 7; ++k)
        EXPECT_NEAR (rms (out, (k + 1) * pass, pass) / rms (out, k * pass, pass), 0.5, 0.05) << k;
}

TEST (LockEngine, LockedLoopSurvivesPreparationAtTheSameRateUntouched)
{
    LockRig rig;
    lockAfter (rig, 30.0f, noise (11), rig.seconds (0.3));
    rig.run (rig.seconds (0.2));
    const auto before = rig.snapshot();

    rig.prepare (48000.0);
    rig.run (rig.blockSize);
    const auto after = rig.snapshot();

    EXPECT_EQ (after.lengthSamples, before.lengthSamples);
    EXPECT_EQ (after.peaks, before.peaks);
    EXPECT_TRUE (std::isinf (rig.processor->getTailLengthSeconds()));
}

TEST (LockEngine, LockedLoopKeepsItsLengthInMillisecondsAcrossARateChange)
{
    LockRig rig (44100.0);
    rig.set (id::delayMs, 250.0f);
    const auto clickAt = rig.seconds (0.3);
    rig.run (rig.seconds (0.4), [clickAt] (int64_t n) { return n == clickAt ? 1.0f : 0.0f; });
    rig.set (id::lock, 1.0f);
    rig.run (rig.seconds (0.6));
    ASSERT_EQ (rig.loopLength(), 11025.0f);

    rig.prepare (96000.0);
    const auto out = rig.run (rig.seconds (1.0));

    EXPECT_EQ (rig.loopLength(), 24000.0f);
    EXPECT_FLOAT_EQ (rig.processor->getLockedLoopMs(), 250.0f);

    // The click keeps coming round, once every 24000 samples.
    std::vector<size_t> clicks;
    for (size_t i = 1; i + 1 < out.size(); ++i)
        if (out[i] > 0.2f && out[i] >= out[i - 1] && out[i] > out[i + 1])
            clicks.push_back (i);
    ASSERT_GE (clicks.size(), 3u);
    for (size_t k = 1; k < clicks.size(); ++k)
        EXPECT_EQ (clicks[k] - clicks[k - 1], 24000u);
}

TEST (LockEngine, DisplayTakesASnapshotAboutSixtyTimesASecond)
{
    LockRig rig (48000.0, 64);
    rig.set (id::delayMs, 100.0f); // snapshots 832 samples apart land at a new phase of 4800 each time
    auto snapshots = 0;
    auto lastPhase = -1;
    rig.run (rig.seconds (1.0), noise (12),
             [&] (int64_t)
             {
                 const auto& s = rig.snapshot();
                 snapshots += s.phaseSamples != lastPhase ? 1 : 0;
                 lastPhase = s.phaseSamples;
             });

    EXPECT_GE (snapshots, 56);
    EXPECT_LE (snapshots, 62);
    EXPECT_EQ (rig.processor->displayFeed.samplesProcessed.load(), rig.position);
}
