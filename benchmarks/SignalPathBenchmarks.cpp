// Cost of the signal path per stereo frame at 48 kHz in blocks of 512, next to the floor
// any delay has to pay: one stereo linear-interpolated line with feedback and nothing else.
//
// Counters: ns_per_frame, realtime_x (seconds of audio per second of processing) and
// x_floor (ns_per_frame over the reference kernel's, measured in the same run).

#include "dsp/DelayEngine.h"
#include "processor/DelayProcessor.h"
#include "processor/ParameterIds.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** The bare kernel: read two samples, interpolate, write input plus feedback, per side. */
class ReferenceDelay
{
public:
    ReferenceDelay()
        : left ((size_t) length, 0.0f)
        , right ((size_t) length, 0.0f)
    {
    }

    void process (float* l, float* r, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            auto p = (float) writePosition - delay;
            if (p < 0.0f)
                p += (float) length;

            const auto i0 = (int) p;
            const auto i1 = i0 + 1 == length ? 0 : i0 + 1;
            const auto f = p - (float) i0;
            const auto tapL = left[(size_t) i0] + (left[(size_t) i1] - left[(size_t) i0]) * f;
            const auto tapR = right[(size_t) i0] + (right[(size_t) i1] - right[(size_t) i0]) * f;
            left[(size_t) writePosition] = l[i] + feedback * tapL;
            right[(size_t) writePosition] = r[i] + feedback * tapR;
            l[i] = tapL;
            r[i] = tapR;

            if (++writePosition == length)
                writePosition = 0;
        }
    }

private:
    static constexpr int length = 192002;
    std::vector<float> left, right;
    int writePosition = 0;
    float delay = 18000.25f;
    float feedback = 0.4f;
};

void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float level)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * level);
}

double nanosecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
}

// Set by the reference row, which runs first unless it is filtered out.
double measuredReferenceCost = 0.0;

/** Reference cost per frame: the reference row's own figure, or a quick measurement (best of
    three) when that row was filtered out, so every row can show its ratio. */
double referenceNanosecondsPerFrame()
{
    if (measuredReferenceCost > 0.0)
        return measuredReferenceCost;

    static const double cost = []
    {
        ReferenceDelay reference;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::Random random (1);
        fillNoise (buffer, random, 0.25f);
        auto best = 1.0e30;

        for (int round = 0; round < 3; ++round)
        {
            constexpr int blocks = 4000;
            const auto start = std::chrono::steady_clock::now();

            for (int b = 0; b < blocks; ++b)
                reference.process (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);

            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            best = std::min (best, nanosecondsSince (start) / (blocks * blockSize));
        }

        return best;
    }();
    return cost;
}

void reportFrames (benchmark::State& state, double elapsedNs)
{
    const auto frames = (double) state.iterations() * blockSize;
    const auto perFrame = frames > 0.0 ? elapsedNs / frames : 0.0;
    state.counters["ns_per_frame"] = perFrame;
    state.counters["realtime_x"] = 1.0e9 / (perFrame * sampleRate);
    state.counters["x_floor"] = perFrame / referenceNanosecondsPerFrame();
}

void setPlain (DelayProcessor& processor, const char* parameterId, float value)
{
    auto* parameter = processor.presetState.getParameter (parameterId);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** Times `processBlock` on successive blocks of `source` copied into `buffer`, the copies left out. */
template <typename ProcessBlock>
void timeBlocks (benchmark::State& state, juce::AudioBuffer<float>& buffer,
                 const juce::AudioBuffer<float>& source, ProcessBlock&& processBlock)
{
    int offset = 0;
    double elapsed = 0.0;

    for (auto _ : state)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.copyFrom (c, 0, source, c, offset, blockSize);

        offset = (offset + blockSize) % source.getNumSamples();
        const auto start = std::chrono::steady_clock::now();
        processBlock();
        elapsed += nanosecondsSince (start);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportFrames (state, elapsed);
}

/** 64 blocks of noise, main channels first; with a sidechain in channels 2 and 3, a pulsing key so
    that the envelope keeps moving the cutoff. */
juce::AudioBuffer<float> sourceSignal (int numChannels, bool sidechain)
{
    juce::AudioBuffer<float> source (numChannels, blockSize * 64);
    juce::Random random (2);
    fillNoise (source, random, 0.25f);

    if (sidechain)
        for (int i = 0; i < source.getNumSamples(); ++i)
            for (int c = 2; c < 4; ++c)
                source.setSample (c, i,
                                  ((i / 2400) % 2 == 0 ? 0.4f : 0.02f) * source.getSample (c, i) * 4.0f);

    return source;
}

void runProcessor (benchmark::State& state, DelayProcessor& processor, bool sidechain)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (sidechain ? 4 : 2, blockSize);
    const auto source = sourceSignal (sidechain ? 4 : 2, sidechain);
    juce::MidiBuffer midi;
    timeBlocks (state, buffer, source, [&] { processor.processBlock (buffer, midi); });
}
} // namespace

static void ReferenceDelayKernel (benchmark::State& state)
{
    ReferenceDelay reference;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (3);
    fillNoise (buffer, random, 0.25f);
    double elapsed = 0.0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        reference.process (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);
        elapsed += nanosecondsSince (start);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    if (state.iterations() > 0)
        measuredReferenceCost = elapsed / ((double) state.iterations() * blockSize);

    reportFrames (state, elapsed);
}
BENCHMARK (ReferenceDelayKernel);

static void DefaultSettings (benchmark::State& state)
{
    DelayProcessor processor;
    runProcessor (state, processor, false);
}
BENCHMARK (DefaultSettings);

// Ping-pong, width, feedback, resonant low-pass with the envelope at +4 or -4 octaves keyed by a
// stereo sidechain, ducking depth, input and output gain.
static void EveryStage (benchmark::State& state)
{
    DelayProcessor processor;
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();

    if (!processor.setBusesLayout (layout))
    {
        state.SkipWithError ("the stereo sidechain layout was refused");
        return;
    }

    namespace id = kelvo::id;
    setPlain (processor, id::pingPong, 1.0f);
    setPlain (processor, id::width, 1.6f);
    setPlain (processor, id::feedback, 0.7f);
    setPlain (processor, id::mix, 0.6f);
    setPlain (processor, id::filterType, 1.0f);
    setPlain (processor, id::filterHz, state.range (0) > 0 ? 600.0f : 6000.0f);
    setPlain (processor, id::filterRes, 0.7f);
    setPlain (processor, id::filterEnv, (float) state.range (0));
    setPlain (processor, id::scSource, 1.0f);
    setPlain (processor, id::scDuck, 0.5f);
    setPlain (processor, id::inGain, 3.0f);
    setPlain (processor, id::outGain, -2.0f);
    runProcessor (state, processor, true);
}
BENCHMARK (EveryStage)->Arg (4)->Arg (-4)->ArgName ("octaves");

// The lock section with everything it can do at once: a loop captured from a second of noise,
// saturated inside the loop, ring-modulated, ducked by the (internal) key and thickened by the
// jitter echo, next to the live delay.
static void LockedEveryLockStage (benchmark::State& state)
{
    DelayProcessor processor;
    namespace id = kelvo::id;
    setPlain (processor, id::feedback, 0.6f);
    setPlain (processor, id::lockSat, 0.7f);
    setPlain (processor, id::lockRing, 220.0f);
    setPlain (processor, id::scDuck, 1.0f);
    setPlain (processor, id::lockJitter, 1.0f);
    setPlain (processor, id::lockTimeOffset, -12.0f);

    // Fill the line before locking; runProcessor prepares again, which keeps a locked loop.
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (4);
    juce::MidiBuffer midi;
    for (int block = 0; block < (int) sampleRate / blockSize; ++block)
    {
        fillNoise (buffer, random, 0.25f);
        processor.processBlock (buffer, midi);
    }

    setPlain (processor, id::lock, 1.0f);
    processor.processBlock (buffer, midi); // the onset, before the measured blocks
    runProcessor (state, processor, false);
}
BENCHMARK (LockedEveryLockStage);

namespace
{
// The engine alone, as the processor drives it but without the host's side: the parameters, the
// buses and the display feed.
void runEngine (benchmark::State& state, const kelvo::dsp::DelaySettings& settings, bool sidechain,
                const kelvo::dsp::DelaySettings* lockedAfterOneSecond = nullptr)
{
    auto engine = std::make_unique<kelvo::dsp::DelayEngine>();
    engine->prepare (sampleRate, settings);

    juce::AudioBuffer<float> buffer (4, blockSize);
    const auto source = sourceSignal (4, sidechain);

    const kelvo::dsp::KeyInput key{ sidechain ? buffer.getReadPointer (2) : nullptr,
                                    sidechain ? buffer.getReadPointer (3) : nullptr };
    const auto processOne = [&] (const kelvo::dsp::DelaySettings& s, int offset)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.copyFrom (c, 0, source, c, offset, blockSize);

        engine->setTargets (s);
        engine->process (buffer.getArrayOfWritePointers(), 2, blockSize, key);
    };

    if (lockedAfterOneSecond != nullptr)
    {
        for (int block = 0; block < (int) sampleRate / blockSize; ++block)
            processOne (settings, (block * blockSize) % source.getNumSamples());

        processOne (*lockedAfterOneSecond, 0); // the onset, before the measured blocks
    }

    const auto& measured = lockedAfterOneSecond != nullptr ? *lockedAfterOneSecond : settings;
    timeBlocks (state, buffer, source,
                [&]
                {
                    engine->setTargets (measured);
                    engine->process (buffer.getArrayOfWritePointers(), 2, blockSize, key);
                });
}
} // namespace

static void EngineDefaultSettings (benchmark::State& state)
{
    runEngine (state, {}, false);
}
BENCHMARK (EngineDefaultSettings);

// The settings of EveryStage.
static void EngineEveryStage (benchmark::State& state)
{
    kelvo::dsp::DelaySettings s;
    s.pingPongOn = true;
    s.width = 1.6f;
    s.feedback = 0.7f;
    s.mix = 0.6f;
    s.filterType = 1;
    s.filterHz = state.range (0) > 0 ? 600.0f : 6000.0f;
    s.filterResonance = 0.7f;
    s.envelopeOctaves = (float) state.range (0);
    s.externalKey = true;
    s.duckDepth = 0.5f;
    s.inGainDb = 3.0f;
    s.outGainDb = -2.0f;
    runEngine (state, s, true);
}
BENCHMARK (EngineEveryStage)->Arg (4)->Arg (-4)->ArgName ("octaves");

// The settings of LockedEveryLockStage.
static void EngineLockedEveryLockStage (benchmark::State& state)
{
    kelvo::dsp::DelaySettings s;
    s.feedback = 0.6f;
    s.lockSaturation = 0.7f;
    s.ringHz = 220.0f;
    s.duckDepth = 1.0f;
    s.jitterOn = true;
    s.lockTimeOffsetPercent = -12.0f;
    auto locked = s;
    locked.lockOn = true;
    runEngine (state, s, false, &locked);
}
BENCHMARK (EngineLockedEveryLockStage);
