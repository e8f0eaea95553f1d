// The built VST3 bundle, loaded as a host loads it, delays what it is given.

#include "support/HostedPlugin.h"

using namespace kelvo::test;

namespace
{
// Sends a single-sample impulse through the loaded plug-in block by block and checks the level and
// sample position of what comes out. The helper renders a whole stereo signal for the test of the
// defaults. The ping-pong test runs its own loop, because it feeds the right channel alone and
// needs just the first sample of two blocks.
juce::AudioBuffer<float> renderImpulse (juce::AudioPluginInstance& plugin, int length)
{
    constexpr int blockSize = 512;
    plugin.prepareToPlay (48000.0, blockSize);

    // processBlock works in place, so the buffer has to be wide enough for the larger of the input
    // and output channel counts.
    const auto channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> output (2, length);
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < length; start += blockSize)
    {
        // The block still holds the previous output, which would otherwise be fed in again as
        // input.
        block.clear();
        if (start == 0)
            for (int c = 0; c < 2; ++c)
                block.setSample (c, 0, 1.0f);

        plugin.processBlock (block, midi);

        // The last block may be cut short: 40000 samples take 79 blocks, and the one starting at
        // 39936 supplies only 64.
        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, start, block, c, 0, juce::jmin (blockSize, length - start));
    }

    plugin.releaseResources();
    return output;
}
} // namespace

TEST (HostedSignalPath, DefaultInstanceEchoesAfterADottedEighthAtHalfPower)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr) << "could not load " << vst3Bundle().getFullPathName();

    // Defaults: 1/8. at 120 BPM (no transport) = 375 ms = 18000 samples, feedback 0.4, mix 0.5,
    // high-pass at 20 Hz (which keeps 0.99815 of a single-sample impulse).
    const auto out = renderImpulse (*plugin, 40000);
    // This comes to about 0.7058, expected for both the direct impulse and the first repeat. The
    // second repeat is 0.4 of that, about 0.2823.
    const auto expected = 0.70710677f * 0.99815f;

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_NEAR (out.getSample (c, 0), expected, 1.0e-4f);
        // The arguments are a start and a count, so this covers samples 1 to 17999, the whole gap.
        // The limit is above zero because the high-pass leaves a small residue after the impulse.
        EXPECT_LT (out.getMagnitude (c, 1, 17999), 0.005f);
        EXPECT_NEAR (out.getSample (c, 18000), expected, 1.0e-4f);
        EXPECT_NEAR (out.getSample (c, 36000), 0.4f * expected, 1.0e-4f);
    }
}

TEST (HostedSignalPath, PingPongFromTheRightStartsOnTheLeft)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);
    setFromText (*plugin, "pingPong", "On");
    setFromText (*plugin, "mix", "1");
    setFromText (*plugin, "sync", "Off");
    setFromText (*plugin, "delayMs", "100");

    // 480 divides the 4800 samples of delay evenly, so the repeats land on the first sample of
    // blocks 10 and 20.
    constexpr int blockSize = 480;
    plugin->prepareToPlay (48000.0, blockSize);
    const auto channels =
        juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    std::array<float, 2> firstRepeat{}, secondRepeat{};

    for (int b = 0; b < 21; ++b) // 100 ms = 4800 samples = 10 blocks
    {
        block.clear();
        if (b == 0)
            block.setSample (1, 0, 1.0f);

        plugin->processBlock (block, midi);

        for (int c = 0; c < 2; ++c)
        {
            if (b == 10)
                firstRepeat[(size_t) c] = block.getSample (c, 0);
            if (b == 20)
                secondRepeat[(size_t) c] = block.getSample (c, 0);
        }
    }

    // The impulse entered on the right, so its first repeat belongs on the left and the second,
    // reduced by the default feedback of 0.4, on the right. The opposite side has to stay
    // practically silent each time.
    EXPECT_NEAR (firstRepeat[0], 0.70710677f * 0.99815f, 2.0e-4f);
    EXPECT_NEAR (firstRepeat[1], 0.0f, 1.0e-5f);
    EXPECT_NEAR (secondRepeat[0], 0.0f, 1.0e-5f);
    EXPECT_NEAR (secondRepeat[1], 0.4f * 0.70710677f * 0.99815f, 2.0e-4f);
}
