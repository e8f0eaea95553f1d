// Every thread a host and the editor use, at once and for several seconds: the audio thread
// processes blocks while the message thread automates, saves and restores state, loads presets and
// reads the display feed, and a host thread of its own saves and restores state. Run under
// ThreadSanitizer in CI, where any data race stops the test.

#include "support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr auto stressDuration = std::chrono::seconds (4);

juce::MemoryBlock savedState (DelayProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restoreState (DelayProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

float plainValueOf (DelayProcessor& processor, const juce::String& id)
{
    const auto* parameter = processor.presetState.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

// The host's audio thread: a stereo signal with a sidechain, in blocks of 256, until told to stop.
struct AudioThread
{
    explicit AudioThread (DelayProcessor& processorToUse)
        : processor (processorToUse)
    {
    }

    void run (const std::atomic<bool>& stop)
    {
        juce::AudioBuffer<float> block (processor.getTotalNumInputChannels(), 256);
        juce::MidiBuffer midi;
        juce::Random random (7);

        while (!stop)
        {
            for (int c = 0; c < block.getNumChannels(); ++c)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    block.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);

            processor.processBlock (block, midi);

            if (!allFinite (block))
                ++nonFiniteBlocks;
            ++blocks;
        }
    }

    DelayProcessor& processor;
    std::atomic<int> blocks{ 0 };
    std::atomic<int> nonFiniteBlocks{ 0 };
};
} // namespace

TEST (ThreadStress, AudioMessageAndHostThreadsRunTogether)
{
    kelvo::test::ProcessorRig rig (2, 2);
    rig.prepare (48000.0, 256);
    auto& processor = *rig.processor;

    const auto presets =
        juce::File (KELVO_FACTORY_PRESETS).findChildFiles (juce::File::findFiles, false, "*.kelvopreset");
    ASSERT_FALSE (presets.isEmpty());
    const auto startState = savedState (processor);

    std::atomic<bool> stop{ false };
    AudioThread audio (processor);
    std::thread audioThread ([&] { audio.run (stop); });

    // A host saving and restoring from a thread of its own, as some do on a project save or undo.
    std::atomic<int> hostRounds{ 0 };
    std::thread hostThread (
        [&]
        {
            while (!stop)
            {
                const auto block = savedState (processor);
                restoreState (processor, (hostRounds % 3) == 0 ? startState : block);
                ++hostRounds;
            }
        });

    // This thread is JUCE's message thread: automation, editor reads, presets and state.
    std::mt19937 random (17);
    const auto& parameters = processor.getParameters();
    std::uniform_int_distribution<int> pickParameter (0, parameters.size() - 1);
    std::uniform_real_distribution<float> pickValue (0.0f, 1.0f);
    int messageRounds = 0;
    float displayed = 0.0f;

    for (const auto end = Clock::now() + stressDuration; Clock::now() < end; ++messageRounds)
    {
        for (int i = 0; i < 8; ++i)
        {
            auto* parameter = parameters[pickParameter (random)];
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (pickValue (random));
            parameter->endChangeGesture();
        }

        const auto& snapshot = processor.displayFeed.readSnapshot();
        const auto peaks = processor.displayFeed.takePeaks();
        displayed += snapshot.peaks[0] + peaks[0] + processor.getEffectiveDelayMs() +
                     processor.getLockedLoopMs() + processor.displayFeed.cutoffHz.load();
        juce::ignoreUnused (processor.presetState.getPresetName());

        switch (messageRounds % 4)
        {
            case 0:
                EXPECT_TRUE (processor.loadPreset (presets[messageRounds % presets.size()]));
                break;
            case 1:
                restoreState (processor, savedState (processor));
                break;
            case 2:
                processor.initialisePreset();
                break;
            default:
            {
                // The editor's undo, under the lock every whole-state operation takes.
                const juce::ScopedLock sl (processor.presetState.stateLock);
                processor.undoManager.undo();
                break;
            }
        }
    }

    stop = true;
    audioThread.join();
    hostThread.join();

    EXPECT_GT (audio.blocks.load(), 100);
    EXPECT_GT (hostRounds.load(), 10);
    EXPECT_GT (messageRounds, 10);
    EXPECT_EQ (audio.nonFiniteBlocks.load(), 0);
    EXPECT_TRUE (std::isfinite (displayed));

    // Whatever the last writer left is one consistent state that saves and restores whole. Plain
    // values are compared: a switch automated to 0.3 is off, and is saved as off.
    DelayProcessor other;
    restoreState (other, savedState (processor));
    for (auto* parameter : parameters)
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID();
        const auto value = parameter->getValue();
        EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << id;

        if (id != "lock")
        {
            EXPECT_FLOAT_EQ (plainValueOf (other, id), plainValueOf (processor, id)) << id;
        }
    }
}
