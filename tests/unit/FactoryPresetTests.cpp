/*
 * Turns each preset file in the KELVO_FACTORY_PRESETS folder into a test case of its own. A case
 * loads its preset into a new processor, renders about one second of synthetic plucks with the
 * lock switched on halfway, and checks that the output is finite and its peak within bounds. The
 * file name is the test parameter from which both the path and the readable case name are derived.
 */
#include "processor/DelayProcessor.h"
#include "processor/ParameterIds.h"
#include "state/PresetFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Preset files by name, the form test names and reports show best.
std::vector<std::string> factoryPresets()
{
    std::vector<std::string> names;

    for (const auto& file : juce::File (KELVO_FACTORY_PRESETS)
                                .findChildFiles (juce::File::findFiles, false,
                                                 juce::String ("*") + kelvo::preset::fileExtension))
        names.push_back (file.getFileName().toStdString());

    // Directory searches promise no order; sorting keeps the case order the same from run to run.
    std::sort (names.begin(), names.end());
    return names;
}

juce::File presetFile (const std::string& name)
{
    return juce::File (KELVO_FACTORY_PRESETS).getChildFile (juce::String::fromUTF8 (name.c_str()));
}

std::string caseName (const ::testing::TestParamInfo<std::string>& info)
{
    // GoogleTest accepts only letters, digits and underscores in case names, so "Tape-Echo 2"
    // becomes "TapeEcho2". Names must stay unique after this, so two presets may not differ only
    // in the dropped characters.
    return presetFile (info.param)
        .getFileNameWithoutExtension()
        .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
        .toStdString();
}

// Plucks of a decaying tone four times a second, so that every preset has something to repeat.
void fillWithPlucks (juce::AudioBuffer<float>& buffer, int channels, int64_t firstSample, double sampleRate)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // Time comes from the absolute sample index, so the tone and its onsets run on unbroken
        // across block boundaries.
        const auto t = (double) (firstSample + i) / sampleRate;
        const auto sinceOnset = std::fmod (t, 0.25);
        // The envelope falls from 0.5 to about 0.006 by the next onset. 330 Hz makes 82.5 cycles
        // in 0.25 s, so each pluck starts at a zero crossing.
        const auto sample = (float) (0.5 * std::exp (-sinceOnset * 18.0) *
                                     std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * t));

        for (int channel = 0; channel < channels; ++channel)
            buffer.setSample (channel, i, sample);
    }
}

class FactoryPresetTest : public ::testing::TestWithParam<std::string>
{
};

TEST (FactoryBank, HoldsTheShippedPresets)
{
    EXPECT_GE (factoryPresets().size(), 16u) << KELVO_FACTORY_PRESETS;
}

// Half a second as loaded (presets always load unlocked), then half a second with the lock
// engaged, since several presets are set up for what the lock section does with them.
TEST_P (FactoryPresetTest, LoadsAndRendersFiniteAudibleOutputUnlockedAndLocked)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    const auto file = presetFile (GetParam());
    DelayProcessor processor;
    ASSERT_TRUE (processor.loadPreset (file));
    EXPECT_EQ (processor.presetState.getPresetName(), file.getFileNameWithoutExtension());

    processor.prepareToPlay (sampleRate, blockSize);
    const auto inputs = processor.getMainBusNumInputChannels();
    // processBlock reads and writes the same buffer, so it needs the larger of the two channel
    // totals.
    juce::AudioBuffer<float> buffer (
        std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    auto* lock = processor.presetState.getParameter (kelvo::id::lock);

    float peak = 0.0f;
    int nonFinite = 0;

    for (int64_t start = 0; start < (int64_t) sampleRate; start += blockSize)
    {
        // Blocks start at multiples of 512, so the lock first engages at sample 24064: 47 blocks
        // run before it and 47 after.
        if (start >= (int64_t) sampleRate / 2)
            lock->setValueNotifyingHost (1.0f);

        // Removes the previous block's output, also from input channels beyond the main bus, which
        // fillWithPlucks does not write.
        buffer.clear();
        fillWithPlucks (buffer, inputs, start, sampleRate);
        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < processor.getMainBusNumOutputChannels(); ++channel)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto sample = buffer.getSample (channel, i);
                nonFinite += std::isfinite (sample) ? 0 : 1;
                // Non-finite samples are counted separately and kept out of the peak, so the
                // bounds below judge only real levels.
                peak = std::isfinite (sample) ? std::max (peak, std::abs (sample)) : peak;
            }
    }

    EXPECT_EQ (nonFinite, 0);
    EXPECT_GT (peak, 1.0e-3f);
    EXPECT_LT (peak, 8.0f) << "a factory preset should not be far louder than its input";
}

INSTANTIATE_TEST_SUITE_P (FactoryBank, FactoryPresetTest, ::testing::ValuesIn (factoryPresets()), caseName);
} // namespace
