/*
 * Runs a DelayProcessor without a host. The constructor fixes the bus layout and attaches the play
 * head, prepare sets the rate and block size, and render cuts a signal into blocks, passes each
 * through processBlock in place and gathers the main output. Call prepare before render, since
 * construction alone does not prepare the processor. Successive render calls go to the same
 * processor, so whatever state it holds carries over from one to the next.
 */
#pragma once

#include "processor/DelayProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace kelvo::test
{
/** A play head that reports a fixed tempo, or no tempo at all. */
struct TempoPlayHead final : juce::AudioPlayHead
{
    std::optional<double> bpm;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;

        // Without a tempo the field stays unset, so the processor sees a playing host that reports
        // no BPM, not a BPM of zero.
        if (bpm.has_value())
            info.setBpm (*bpm);

        info.setIsPlaying (true);
        return info;
    }
};

/** Drives a DelayProcessor directly, as a host's audio thread would, in fixed-size blocks. */
struct ProcessorRig
{
    explicit ProcessorRig (int mainChannels = 2, int sidechainChannels = 0)
    {
        DelayProcessor::BusesLayout layout;
        const auto main = juce::AudioChannelSet::canonicalChannelSet (mainChannels);
        layout.inputBuses.add (main);
        layout.outputBuses.add (main);
        // The sidechain is the second input bus. With zero channels it is still added, as a
        // disabled bus, so the layout lists two input buses either way.
        layout.inputBuses.add (sidechainChannels > 0
                                   ? juce::AudioChannelSet::canonicalChannelSet (sidechainChannels)
                                   : juce::AudioChannelSet::disabled());
        // The call stands outside jassert because release builds do not evaluate the assertion's
        // expression, and the layout would then never be set.
        const auto accepted = processor->setBusesLayout (layout);
        jassert (accepted);
        juce::ignoreUnused (accepted);
        processor->setPlayHead (&playHead);
    }

    /** Sets a parameter to a plain (unnormalised) value. */
    void set (const char* parameterId, float plainValue)
    {
        auto* parameter = processor->presetState.getParameter (parameterId);
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    void prepare (double rate = 48000.0, int blockSize = 512)
    {
        sampleRate = rate;
        maxBlock = blockSize;
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
    }

    int totalChannels() const { return processor->getTotalNumInputChannels(); }

    /** Processes `signal` (main channels first, then the sidechain's) and returns the main output. */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& signal)
    {
        const auto mainChannels = processor->getMainBusNumOutputChannels();
        juce::AudioBuffer<float> output (mainChannels, signal.getNumSamples());
        juce::AudioBuffer<float> work (juce::jmax (totalChannels(), signal.getNumChannels()), maxBlock);
        juce::MidiBuffer midi;

        for (int start = 0; start < signal.getNumSamples(); start += maxBlock)
        {
            const auto n = juce::jmin (maxBlock, signal.getNumSamples() - start);
            // The last block may be shorter: 1000 samples with maxBlock 512 give blocks of 512 and
            // 488. The final argument keeps the allocated memory, which suffices because n never
            // exceeds maxBlock.
            work.setSize (work.getNumChannels(), n, false, false, true);

            // Channels the signal lacks are cleared in each block; otherwise they would feed the
            // previous block's output back in as input.
            for (int c = 0; c < work.getNumChannels(); ++c)
                if (c < signal.getNumChannels())
                    work.copyFrom (c, 0, signal, c, start, n);
                else
                    work.clear (c, 0, n);

            processor->processBlock (work, midi);

            for (int c = 0; c < mainChannels; ++c)
                output.copyFrom (c, start, work, c, 0, n);
        }

        return output;
    }

    /** Renders `length` samples of silence. */
    juce::AudioBuffer<float> renderSilence (int length)
    {
        juce::AudioBuffer<float> silence (totalChannels(), length);
        silence.clear();
        return render (silence);
    }

    std::unique_ptr<DelayProcessor> processor = std::make_unique<DelayProcessor>();
    TempoPlayHead playHead;
    double sampleRate = 48000.0;
    int maxBlock = 512;
};

/** `channels` × `length` samples of silence with single samples set by the caller. */
inline juce::AudioBuffer<float> silentSignal (int channels, int length)
{
    juce::AudioBuffer<float> signal (channels, length);
    signal.clear();
    return signal;
}
} // namespace kelvo::test
