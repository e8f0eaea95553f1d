// kelvo_soak: runs the processor for as long as asked through what a long session throws at it,
// random parameter automation, tempo and sample-rate changes, lock toggles and bursts of NaN,
// infinity, denormal and full-scale input, and checks after every block that
//   - the output is finite and bounded,
//   - processBlock neither allocated nor freed memory,
//   - within a second of a burst's end the signal path carries the input again.
//
//   kelvo_soak [--seconds N] [--seed S]     N seconds of wall-clock time (default 10)
//
// Exits 0 with a summary when every check held, 1 with the first failure otherwise.

#include "support/AllocationCounter.h"
#include "support/ProcessorRig.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

namespace
{
using Clock = std::chrono::steady_clock;

// Full-scale input through the largest input and output gains (+12 and +18 dB) with headroom for
// the filter's resonance: anything louder is a runaway.
constexpr float outputBound = 128.0f;
// After a burst the probe plays the dry signal alone at unity through the input gain, the mix, the
// output filter (a high-pass at 20 Hz), the output gain and the bypass: its level comes back at
// about the input's, and a stage stuck at zero or at a cleared state stays far below half of it.
// (With the wet signal mixed in, the echoes' comb filtering of the test tone would decide the level.)
constexpr float recoveredRatio = 0.5f;

constexpr std::array sampleRates{ 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0 };
constexpr std::array maximumBlockSizes{ 1, 32, 64, 256, 512, 1024, 4096 };

enum class Burst
{
    none,
    nan,
    infinity,
    denormal,
    fullScale
};

const char* nameOf (Burst burst)
{
    switch (burst)
    {
        case Burst::nan:
            return "NaN";
        case Burst::infinity:
            return "infinity";
        case Burst::denormal:
            return "denormal";
        case Burst::fullScale:
            return "full-scale";
        case Burst::none:
            break;
    }
    return "no";
}

struct Options
{
    double seconds = 10.0;
    unsigned seed = 1;
};

Options parse (const juce::StringArray& arguments)
{
    Options options;
    for (int i = 0; i + 1 < arguments.size(); ++i)
    {
        if (arguments[i] == "--seconds")
            options.seconds = arguments[i + 1].getDoubleValue();
        else if (arguments[i] == "--seed")
            options.seed = (unsigned) arguments[i + 1].getIntValue();
    }
    return options;
}

class Soak
{
public:
    explicit Soak (unsigned seed)
        : random (seed)
    {
    }

    // One segment: a new sample rate and block size, then a few seconds of audio with automation,
    // and perhaps a burst followed by the recovery check. False at the first broken check.
    bool runSegment()
    {
        prepareRandomly();

        const auto rate = (int) rig.sampleRate;
        const auto burstStart = chance (0.6) ? (int) (rate * uniform (0.1, 1.0)) : -1;
        const auto burst =
            burstStart >= 0 ? (Burst) std::uniform_int_distribution<int> (1, 4) (random) : Burst::none;
        const auto burstEnd = burstStart + (int) (rate * uniform (0.005, 0.2));
        const auto recoveryEnd = burstEnd + rate;
        const auto segmentSamples = std::max ((int) (rate * uniform (1.0, 3.0)), recoveryEnd + rate / 10);
        double recoveryInput = 0.0, recoveryOutput = 0.0;
        bool madeAudible = false;

        for (int done = 0; done < segmentSamples;)
        {
            const auto n = std::min (blockSizeNow(), segmentSamples - done);
            const auto inBurst = burst != Burst::none && done < burstEnd && done + n > burstStart;
            const auto recovering = burst != Burst::none && done >= burstEnd && done < recoveryEnd;

            if (!inBurst && !recovering)
                automateRandomly (n);

            if (recovering && !madeAudible)
                setAudibleState(), madeAudible = true;

            fillInput (n, inBurst ? burst : Burst::none);
            const auto inputLevel = input.getRMSLevel (0, 0, n);

            if (!processAndCheck (n))
                return false;

            // The last tenth of the second after the burst tells whether the path has recovered.
            if (recovering && done + n > recoveryEnd - rate / 10)
            {
                recoveryInput += (double) inputLevel * n;
                recoveryOutput += (double) input.getRMSLevel (0, 0, n) * n;

                if (done + n >= recoveryEnd && recoveryOutput < recoveredRatio * recoveryInput)
                    return failure ("the output carried only %.3f of the input a second after the burst",
                                    recoveryOutput / recoveryInput, burst);
            }

            done += n;
        }

        ++segments;
        bursts += burst != Burst::none ? 1 : 0;
        return true;
    }

    void printSummary (double wallSeconds, bool passed) const
    {
        std::printf (
            "kelvo_soak: %s: %.0f s of wall time, %.1f minutes of audio in %lld blocks, %d segments, "
            "%d bursts, %d lock toggles, output peak %.2f\n",
            passed ? "passed" : "FAILED", wallSeconds, audioSeconds / 60.0, (long long) blocks, segments,
            bursts, lockToggles, outputPeak);
    }

private:
    double uniform (double low, double high)
    {
        return std::uniform_real_distribution<double> (low, high) (random);
    }
    bool chance (double probability) { return std::bernoulli_distribution (probability) (random); }

    template <typename Array>
    auto pick (const Array& values)
    {
        return values[std::uniform_int_distribution<size_t> (0, values.size() - 1) (random)];
    }

    void prepareRandomly()
    {
        rig.prepare (pick (sampleRates), pick (maximumBlockSizes));
        input.setSize (rig.totalChannels(), rig.maxBlock);
    }

    // Hosts send blocks of any size up to the prepared one.
    int blockSizeNow()
    {
        return chance (0.8) ? rig.maxBlock : std::uniform_int_distribution<int> (1, rig.maxBlock) (random);
    }

    // About fifty parameter moves a second, a lock toggle every two seconds, a tempo change every five.
    void automateRandomly (int n)
    {
        auto& parameters = rig.processor->getParameters();

        const auto seconds = n / rig.sampleRate;

        if (chance (std::min (1.0, 50.0 * seconds)))
        {
            auto* parameter =
                parameters[std::uniform_int_distribution<int> (0, parameters.size() - 1) (random)];
            parameter->setValueNotifyingHost ((float) uniform (0.0, 1.0));
        }

        if (chance (std::min (1.0, seconds / 2.0)))
        {
            auto* lock = rig.processor->presetState.getParameter ("lock");
            lock->setValueNotifyingHost (lock->getValue() > 0.5f ? 0.0f : 1.0f);
            ++lockToggles;
        }

        if (chance (std::min (1.0, seconds / 5.0)))
            rig.playHead.bpm =
                chance (0.1) ? std::optional<double>() : std::optional<double> (uniform (30.0, 300.0));
    }

    // The lock off, the dry signal alone at unity and nothing muting it: what follows a burst must
    // then carry the input.
    void setAudibleState()
    {
        rig.set ("bypass", 0.0f);
        rig.set ("srcMute", 0.0f);
        rig.set ("lock", 0.0f);
        rig.set ("mix", 0.0f);
        rig.set ("width", 1.0f);
        rig.set ("scDuck", 0.0f);
        rig.set ("inGain", 0.0f);
        rig.set ("outGain", 0.0f);
        rig.set ("filterType", 0.0f);
        rig.set ("filterHz", 20.0f);
        rig.set ("filterEnv", 0.0f);
    }

    void fillInput (int n, Burst burst)
    {
        input.setSize (input.getNumChannels(), n, false, false, true);
        for (int c = 0; c < input.getNumChannels(); ++c)
        {
            auto* samples = input.getWritePointer (c);
            for (int i = 0; i < n; ++i)
                samples[i] = burstSample (burst, c, i);
        }
    }

    float burstSample (Burst burst, int channel, int index)
    {
        switch (burst)
        {
            case Burst::nan:
                return (index % 3) == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.3f;
            case Burst::infinity:
                return (index % 2) == 0 ? std::numeric_limits<float>::infinity()
                                        : -std::numeric_limits<float>::infinity();
            case Burst::denormal:
                return std::numeric_limits<float>::denorm_min() * (float) (1 + index % 7);
            case Burst::fullScale:
                return (index / 16 + channel) % 2 == 0 ? 1.0f : -1.0f;
            case Burst::none:
                break;
        }
        phase = std::fmod (phase + 2.0 * juce::MathConstants<double>::pi * 330.0 / rig.sampleRate,
                           2.0 * juce::MathConstants<double>::pi);
        return (float) (0.3 * std::sin (phase + channel) + 0.05 * uniform (-1.0, 1.0));
    }

    bool processAndCheck (int n)
    {
        juce::MidiBuffer midi;

        int64_t operations = 0;
        {
            const kelvo::test::ScopedAllocationCount count;
            rig.processor->processBlock (input, midi);
            operations = count.count();
        }

        if (operations != 0)
            return failure ("processBlock allocated or freed memory %lld times", (double) operations);

        for (int c = 0; c < rig.processor->getMainBusNumOutputChannels(); ++c)
            for (int i = 0; i < n; ++i)
            {
                const auto sample = input.getSample (c, i);
                if (!std::isfinite (sample) || std::abs (sample) > outputBound)
                    return failure ("output sample %g is not finite and bounded", (double) sample);
                outputPeak = std::max (outputPeak, std::abs (sample));
            }

        audioSeconds += n / rig.sampleRate;
        ++blocks;
        return true;
    }

    bool failure (const char* format, double value, Burst burst = Burst::none)
    {
        std::fprintf (
            stderr,
            "kelvo_soak: FAILED after %.1f s of audio (block %lld, %.0f Hz, blocks of %d, %s burst): ",
            audioSeconds, (long long) blocks, rig.sampleRate, rig.maxBlock, nameOf (burst));
        std::fprintf (stderr, format, value);
        std::fprintf (stderr, "\n  parameters:");
        for (auto* parameter : rig.processor->getParameters())
            std::fprintf (stderr, " %s=%s", parameter->getName (32).toRawUTF8(),
                          parameter->getCurrentValueAsText().toRawUTF8());
        std::fprintf (stderr, "\n");
        return false;
    }

    std::mt19937 random;
    kelvo::test::ProcessorRig rig{ 2, 2 };
    juce::AudioBuffer<float> input;
    double phase = 0.0;

    double audioSeconds = 0.0;
    int64_t blocks = 0;
    int segments = 0, bursts = 0, lockToggles = 0;
    float outputPeak = 0.0f;
};
} // namespace

int main (int argc, char** argv)
{
    const auto options = parse (juce::StringArray (argv + 1, argc - 1));
    const juce::ScopedJuceInitialiser_GUI juce;

    bool passed = true;
    const auto start = Clock::now();
    {
        Soak soak (options.seed);
        const auto end = start + std::chrono::duration<double> (options.seconds);

        while (passed && Clock::now() < end)
            passed = soak.runSegment();

        soak.printSummary (std::chrono::duration<double> (Clock::now() - start).count(), passed);
    }

    juce::DeletedAtShutdown::deleteAll();
    return passed ? 0 : 1;
}
