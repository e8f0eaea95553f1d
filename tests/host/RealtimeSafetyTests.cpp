// The hosted plug-in's audio thread must never touch the heap: every block is processed on a
// thread of its own while the interposed allocator counts what that thread allocates or frees.

#include "support/AllocationCounter.h"
#include "support/HostedPlugin.h"
#include "support/NksTestStream.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <atomic>
#include <deque>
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
    // Set between two blocks part-way through, outside the counted calls: a change that has to
    // happen while audio runs, such as engaging the lock on what the line holds.
    std::vector<std::pair<const char*, const char*>> midway = {};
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
    { "locked with every lock stage",
      { { "feedback", "0.6" },
        { "lockSat", "0.7" },
        { "lockRing", "220" },
        { "scDuck", "1" },
        { "lockJitter", "On" },
        { "lockTimeOffset", "-12" } },
      false,
      { { "lock", "On" } } },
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

// The hosted module's own component, without a reference of its own.
Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin)
{
    struct ComponentFinder : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            found = static_cast<Steinberg::Vst::IComponent*> (client.getIComponentPtr());
        }

        Steinberg::Vst::IComponent* found = nullptr;
    } finder;

    plugin.getExtensions (finder);
    return finder.found;
}

/** Calls the module's own IAudioProcessor::process with buffers prepared up front, the way a
    real-time host does. JUCE's hosting layer is left out of the measured call: it grows vectors
    of its own while building the process data, which is not the plug-in's doing. */
class DirectProcessCall
{
public:
    DirectProcessCall (juce::AudioPluginInstance& plugin, int blockSize)
    {
        if (auto* component = componentOf (plugin))
            component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**) &processor);

        storage.setSize (16, blockSize);
        storage.clear();
        addBuses (plugin, true, inputs);
        addBuses (plugin, false, outputs);

        context.state =
            Steinberg::Vst::ProcessContext::kTempoValid | Steinberg::Vst::ProcessContext::kPlaying;
        context.sampleRate = 48000.0;
        context.tempo = 120.0;

        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = (Steinberg::int32) inputs.size();
        data.numOutputs = (Steinberg::int32) outputs.size();
        data.inputs = inputs.data();
        data.outputs = outputs.data();
        data.processContext = &context;
    }

    ~DirectProcessCall()
    {
        if (processor != nullptr)
            processor->release();
    }

    bool isValid() const { return processor != nullptr; }

    /** Fills every enabled input channel with noise, then processes one block of `numSamples`. */
    Steinberg::tresult process (juce::Random& random, int numSamples)
    {
        for (int ch = 0; ch < usedChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                storage.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);

        data.numSamples = numSamples;
        context.projectTimeSamples += numSamples;
        return processor->process (data);
    }

    int numInputBuses() const { return (int) inputs.size(); }

    /** JUCE's VST3 wrapper passes parameter changes made through the edit controller straight to
        the processor only while the transport is stopped; while playing they would have to come
        in the process call's parameter queue, which this call leaves out. */
    void setPlaying (bool playing)
    {
        context.state = playing ? (context.state | Steinberg::Vst::ProcessContext::kPlaying)
                                : (context.state & ~Steinberg::Vst::ProcessContext::kPlaying);
    }

private:
    void addBuses (juce::AudioPluginInstance& plugin, bool isInput,
                   std::vector<Steinberg::Vst::AudioBusBuffers>& buses)
    {
        for (int b = 0; b < plugin.getBusCount (isInput); ++b)
        {
            const auto* bus = plugin.getBus (isInput, b);
            const auto channels = bus->getLastEnabledLayout().size();
            auto& pointers = channelPointers.emplace_back ((size_t) channels, nullptr);

            if (bus->isEnabled())
                for (auto& pointer : pointers)
                    pointer = storage.getWritePointer (isInput ? usedChannels++ : nextOutput++);

            Steinberg::Vst::AudioBusBuffers buffers;
            buffers.numChannels = channels;
            buffers.silenceFlags = bus->isEnabled() ? 0 : ~Steinberg::uint64{};
            buffers.channelBuffers32 = pointers.data();
            buses.push_back (buffers);
        }
    }

    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    juce::AudioBuffer<float> storage;
    int usedChannels = 0;
    int nextOutput = 8;
    std::deque<std::vector<float*>> channelPointers;
    std::vector<Steinberg::Vst::AudioBusBuffers> inputs, outputs;
    Steinberg::Vst::ProcessContext context{};
    Steinberg::Vst::ProcessData data;
};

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
    plugin->prepareToPlay (48000.0, blockSize); // activates the module and starts its processing

    DirectProcessCall call (*plugin, blockSize);
    ASSERT_TRUE (call.isValid());
    juce::Random random (7);
    std::vector<int64_t> perBlock;
    perBlock.reserve (400);
    int64_t emptyBlock = -1;
    bool allProcessed = true;

    // Blocks of about 10 ms on a thread of their own, counted one by one.
    const auto processBlocks = [&] (int count)
    {
        std::thread audioThread (
            [&]
            {
                for (int block = 0; block < count; ++block)
                {
                    const ScopedAllocationCount allocations;
                    allProcessed = call.process (random, blockSize) == Steinberg::kResultOk && allProcessed;
                    perBlock.push_back (allocations.count());
                }
            });
        audioThread.join();
    };

    std::thread emptyBlockThread (
        [&]
        {
            // A block of no samples runs the wrapper's bus mapping and the per-block steps only.
            const ScopedAllocationCount allocations;
            allProcessed = call.process (random, 0) == Steinberg::kResultOk;
            emptyBlock = allocations.count();
        });
    emptyBlockThread.join();

    // About 4 s of audio, through a whole repeat of the line; the midway changes are made on
    // this (the message) thread, as an editor would make them, after a block with the transport
    // stopped so that they reach the processor.
    processBlocks (100);
    if (!c.midway.empty())
    {
        call.setPlaying (false);
        allProcessed = call.process (random, blockSize) == Steinberg::kResultOk && allProcessed;
        for (const auto& [parameterId, text] : c.midway)
            setFromText (*plugin, parameterId, text);
        call.setPlaying (true);
    }
    processBlocks (300);

    EXPECT_TRUE (allProcessed);
    // JUCE 7's VST3 wrapper copies each input bus's channel mapping (a vector and a bit set, each
    // allocated and freed) on every block before it calls the processor; nothing else may touch the heap.
    // A compiler may leave some of those copies out (clang does in the sanitizer build), never add one,
    // so every block must do exactly what the block of no samples does, and that at most the wrapper's.
    const auto wrapperOperations = JUCE_MAJOR_VERSION < 8 ? 4 * call.numInputBuses() : 0;
    EXPECT_LE (emptyBlock, wrapperOperations) << c.name << ": heap operations outside the sample loop";

    for (size_t block = 0; block < perBlock.size(); ++block)
        EXPECT_EQ (perBlock[block], emptyBlock) << c.name << ": heap operations in block " << block;

    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Configurations, HostedRealtime, ::testing::ValuesIn (realtimeCases),
                          [] (const auto& testInfo)
                          {
                              auto name = juce::String (testInfo.param.name)
                                              .retainCharacters (
                                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
                              return name.toStdString();
                          });

namespace
{
// Keeps an allocation observable so the compiler cannot drop a new/delete pair.
void* volatile escaped = nullptr;
} // namespace

TEST (AllocationCounter, SeesAllocationsOfTheCountingThreadOnly)
{
    if (!ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "no interposable allocator on this platform";

    std::atomic<bool> counting{ false }, done{ false };
    std::thread noisy (
        [&]
        {
            while (!counting)
                std::this_thread::yield();

            for (int i = 0; i < 1000; ++i)
            {
                auto* elsewhere = new std::vector<int> (64);
                escaped = elsewhere;
                delete elsewhere;
            }

            done = true;
        });

    int64_t whileOthersAllocate = -1, ownOperations = -1;
    std::thread counter (
        [&]
        {
            const ScopedAllocationCount allocations;
            counting = true;

            while (!done)
                std::this_thread::yield();

            whileOthersAllocate = allocations.count();
            escaped = std::malloc (16);
            std::free (escaped);
            escaped = new int (3);
            delete static_cast<int*> (escaped);
            ownOperations = allocations.count() - whileOthersAllocate;
        });

    noisy.join();
    counter.join();
    EXPECT_EQ (whileOthersAllocate, 0);
    EXPECT_GE (ownOperations, 4);
}

// The counter must see the heap operations of the dlopen()ed module itself, or the tests above
// would pass whatever the plug-in does. Saving the state allocates inside the module only: the
// stream's buffer is reserved up front.
TEST (AllocationCounter, SeesAllocationsInsideTheLoadedPlugin)
{
    if (!ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "no interposable allocator on this platform";

    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);
    auto* component = componentOf (*plugin);
    ASSERT_NE (component, nullptr);

    NksTestStream stream;
    stream.bytes.reserve (1 << 20);
    int64_t insideTheModule = -1;

    std::thread saver (
        [&]
        {
            const ScopedAllocationCount allocations;
            EXPECT_EQ (component->getState (&stream), Steinberg::kResultOk);
            insideTheModule = allocations.count();
        });
    saver.join();

    EXPECT_FALSE (stream.bytes.empty());
    EXPECT_GT (insideTheModule, 0);
}
