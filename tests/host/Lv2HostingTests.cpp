// The LV2 build of the same code, loaded through JUCE's LV2 hosting.

#include "support/HostedPlugin.h"

using namespace kelvo::test;

// Finds the built LV2 bundle through JUCE's LV2 hosting, creates one instance at 48 kHz with
// blocks of 256 samples, checks its name, buses and parameter count, then plays it a short tone
// followed by silence. It passes when every sample is finite and the summed energy shows that
// sound came out.
TEST (Lv2Bundle, LoadsAndProcessesAudio)
{
    juce::LV2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;

    // The search also lists every other LV2 plug-in installed on the machine; Kelvo is the one
    // with its own URI.
    const auto identifiers = format.searchPathsForPlugins (
        juce::FileSearchPath (lv2Bundle().getParentDirectory().getFullPathName()), false);

    // Without a match, types stays empty and the size check below ends the test before types[0] is
    // read.
    if (identifiers.contains (KELVO_LV2_URI))
        format.findAllTypesForFile (types, KELVO_LV2_URI);

    ASSERT_EQ (types.size(), 1) << "Kelvo (" << KELVO_LV2_URI << ") not found beside "
                                << lv2Bundle().getFullPathName();

    juce::String error;
    auto plugin = format.createInstanceFromDescription (*types[0], 48000.0, 256, error);
    ASSERT_NE (plugin, nullptr) << error;
    EXPECT_EQ (plugin->getName(), "Kelvo");
    EXPECT_EQ (plugin->getBusCount (true), 1) << "the LV2 build has no sidechain";
    EXPECT_GE (plugin->getParameters().size(), 24);

    plugin->prepareToPlay (48000.0, 256);
    // Processing is in place, so one buffer needs the larger of the two channel counts.
    juce::AudioBuffer<float> buffer (
        juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), 256);
    juce::MidiBuffer midi;
    float outputEnergy = 0.0f;

    for (int block = 0; block < 200; ++block)
    {
        // The previous output is overwritten each time. Blocks 0 to 3 hold 1024 samples of tone,
        // about 21 ms; the other 196 are silent and leave about a second for delayed sound.
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i,
                                  block < 4 ? 0.5f * std::sin ((float) (block * 256 + i) * 0.05f) : 0.0f);

        plugin->processBlock (buffer, midi);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto sample = buffer.getSample (channel, i);
                ASSERT_TRUE (std::isfinite (sample));
                outputEnergy += sample * sample;
            }
    }

    EXPECT_GT (outputEnergy, 1.0f);
    plugin->releaseResources();
}
