// The hosted plug-in's audio thread must never touch the heap: every block is processed on a
// thread of its own while the interposed allocator counts what that thread allocates or frees.

#include "support/AllocationCounter.h"
#include "support/HostedPlugin.h"

#include <thread>
#include <utility>
#include <vector>

using namespace kelvo::test;

namespace
{
struct RealtimeCase
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> settings; // parameter ID, text as a host would enter it
    bool sidechain = false;
};

const RealtimeCase realtimeCases[] = {
    { "defaults", {} },
    { "every stage",
      { { "pingPong", "On" },
        { "width", "1.7" },
        { "feedback", "0.9" },
        { "filterType", "LP" },
        { "filterHz", "800" },
        { "filterRes", "0.8" },
        { "filterEnv", "+4" },
        { "scSource", "External" },
        { "inGain", "+6" },
        { "outGain", "-3" } },
      true },
    { "muted and bypassed", { { "srcMute", "On" }, { "bypass", "On" } } },
};

class HostedRealtime : public ::testing::TestWithParam<RealtimeCase>
{
};

void applySettings (juce::AudioPluginInstance& plugin, const RealtimeCase& c)
{
    for (const auto& [parameterId, text] : c.settings)
        setFromText (plugin, parameterId, text);
}
} // namespace

TEST_P (HostedRealtime, ProcessingNeverAllocates)
{
    if (!ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "no interposable allocator on this platform";

    const auto& c = GetParam();
    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);

    if (c.sidechain)
    {
        auto layout = plugin->getBusesLayout();
        ASSERT_GE (layout.inputBuses.size(), 2);
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        ASSERT_TRUE (plugin->setBusesLayout (layout));
    }

    applySettings (*plugin, c);
    constexpr int blockSize = 512;
    plugin->prepareToPlay (48000.0, blockSize);

    const auto channels =
        juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (7);
    std::vector<int64_t> perBlock;
    perBlock.reserve (400);

    std::thread audioThread (
        [&]
        {
            for (int block = 0; block < 400;
                 ++block) // about 4 s of audio, through a whole repeat of the line
            {
                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);

                const ScopedAllocationCount allocations;
                plugin->processBlock (buffer, midi);
                perBlock.push_back (allocations.count());
            }
        });
    audioThread.join();

    for (size_t block = 0; block < perBlock.size(); ++block)
        EXPECT_EQ (perBlock[block], 0) << c.name << ": heap operations in block " << block;
}

INSTANTIATE_TEST_SUITE_P (Configurations, HostedRealtime, ::testing::ValuesIn (realtimeCases),
                          [] (const auto& info)
                          {
                              auto name = juce::String (info.param.name)
                                              .retainCharacters (
                                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
                              return name.toStdString();
                          });

TEST (AllocationCounter, SeesAllocationsOfTheCountingThreadOnly)
{
    if (!ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "no interposable allocator on this platform";

    const ScopedAllocationCount allocations;
    std::thread other ([] { std::vector<int> elsewhere (100); });
    other.join();
    const auto beforeOwn = allocations.count();

    auto* own = static_cast<int*> (std::malloc (16));
    std::free (own);
    EXPECT_GE (allocations.count() - beforeOwn, 2);
    // Joining may free thread bookkeeping here, but the other thread's vector is not counted.
    EXPECT_LE (beforeOwn, 2);
}
