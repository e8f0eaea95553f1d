// Kelvo's state as a VST3 host saves and restores it.

#include "processor/ParameterIds.h"
#include "support/HostedPlugin.h"
#include "support/ReturnsWithin.h"

using namespace kelvo::test;
using namespace std::chrono_literals;

namespace
{
// Builds a state holding just the given parameters, with plain values such as 500.0 for delayMs,
// so a test can leave parameters out. An empty preset name writes no attribute at all, which is
// how a state without a preset looks.
std::unique_ptr<juce::XmlElement> paramsTree (std::initializer_list<std::pair<const char*, double>> values,
                                              const juce::String& presetName = {})
{
    auto tree = std::make_unique<juce::XmlElement> ("PARAMS");
    if (presetName.isNotEmpty())
        tree->setAttribute ("vantrelPresetName", presetName);

    for (const auto& [parameterId, value] : values)
    {
        auto* child = tree->createNewChildElement ("PARAM");
        child->setAttribute ("id", parameterId);
        child->setAttribute ("value", value);
    }
    return tree;
}

// Wraps the component's bytes as the host's state and restores them through the plug-in's public
// call, the way a host would.
void restoreComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& component)
{
    const auto hostState = hostStateFromComponent (component);
    plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

// An unreadable file fails the test here but does not stop it; the caller still gets a block.
juce::MemoryBlock testData (const char* name)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (juce::File (KELVO_TEST_DATA).getChildFile (name).loadFileAsData (block)) << name;
    return block;
}

// Every "value" of the state the plug-in saves reads as a finite number.
void expectFiniteSavedValues (juce::AudioPluginInstance& plugin, const std::string& what)
{
    // A fatal failure here leaves only this function, and the calling test goes on. Below, a child
    // without a "value" attribute reads as 0.0 and so passes.
    const auto tree = treeOf (plugin);
    ASSERT_NE (tree, nullptr) << what;

    for (const auto* child : tree->getChildIterator())
        EXPECT_TRUE (std::isfinite (child->getDoubleAttribute ("value")))
            << what << ": " << child->getStringAttribute ("id") << " saved as "
            << child->getStringAttribute ("value");
}

// Normalised values keyed by ID. Comparing two of these maps is exact, with no tolerance, which
// suits the tests that expect nothing to change.
std::map<juce::String, float> valuesOf (juce::AudioPluginInstance& plugin)
{
    std::map<juce::String, float> values;
    for (auto* parameterId : kelvo::parameterIds)
        values[parameterId] = parameter (plugin, parameterId).getValue();
    return values;
}

// Each test gets its own instance. If loading fails, the fatal assertion in SetUp keeps the test
// body from running with a null plugin.
class HostState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin = loadVst3();
        ASSERT_NE (plugin, nullptr);
    }

    // A state that differs from the defaults in every parameter the host can see.
    void setEverything()
    {
        // The 24 entries match the 24 children expected in the saved tree. A parameter missing
        // here would stay at its default, and the round trip could not tell a restored value from
        // one never touched.
        const std::pair<const char*, const char*> settings[] = {
            { "delayMs", "1234.5" },
            { "feedback", "0.77" },
            { "mix", "0.25" },
            { "sync", "Off" },
            { "division", "1/2T" },
            { "lock", "On" },
            { "lockSat", "0.3" },
            { "lockRing", "440" },
            { "filterType", "Notch" },
            { "filterHz", "1200" },
            { "filterRes", "0.6" },
            { "pingPong", "On" },
            { "width", "1.5" },
            { "scDuck", "0.4" },
            { "scAttack", "12" },
            { "scRelease", "300" },
            { "scSource", "External" },
            { "outGain", "-4.5" },
            { "srcMute", "On" },
            { "bypass", "On" },
            { "filterEnv", "2.5" },
            { "lockJitter", "On" },
            { "lockTimeOffset", "-12.5" },
            { "inGain", "3" },
        };
        for (const auto& [parameterId, text] : settings)
            setFromText (*plugin, parameterId, text);
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST_F (HostState, WritesTheParameterTreeInJucesBinaryXmlBlock)
{
    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);
    const auto block = componentStateOf (hostState);

    // Eight bytes of header and the closing zero make 9, so a larger block has at least one byte
    // of text, and the header reads below stay inside it.
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);

    // The length counts the text without its closing zero. With a length of 100, the zero is at
    // index 108 and the block must hold at least 109 bytes, which is asserted before that byte is
    // read.
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    ASSERT_LE (8 + length + 1, block.getSize());
    EXPECT_EQ (bytes[8 + length], 0) << "the text is zero-terminated";

    // The length is in bytes, while this constructor takes a maximum number of characters. If some
    // characters take several bytes, the zero checked above ends the text first.
    const juce::String text (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (bytes + 8)), length);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsChar ('\n')) << "single-line XML";

    const auto tree = juce::parseXML (text);
    ASSERT_NE (tree, nullptr);
    EXPECT_EQ (tree->getTagName(), "PARAMS");
    EXPECT_EQ (tree->getNumChildElements(), 24);
    EXPECT_FALSE (tree->hasAttribute ("vantrelPresetName")) << "a fresh instance has no preset name";
}

TEST_F (HostState, RoundTripsEveryValueButLock)
{
    // Lock is on when the state is saved, so finding it off in the restored instance shows that
    // the restore cleared it.
    setEverything();
    const auto saved = valuesOf (*plugin);

    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);

    // A second instance starts from its defaults, so the values it shows after the restore can't
    // be left over from setEverything.
    auto restored = loadVst3();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (hostState.getData(), (int) hostState.getSize());

    for (const auto& [parameterId, value] : valuesOf (*restored))
    {
        if (parameterId == "lock")
            EXPECT_EQ (value, 0.0f) << "a restored instance always starts unlocked";
        else
            EXPECT_FLOAT_EQ (value, saved.at (parameterId)) << parameterId;
    }
}

TEST_F (HostState, KeepsThePresetNameAcrossSaveAndRestore)
{
    restoreComponentState (*plugin, stateBlockFor (*paramsTree ({ { "feedback", 0.5 } }, "Dub Station")));
    const auto tree = treeOf (*plugin);
    ASSERT_NE (tree, nullptr);
    EXPECT_EQ (tree->getStringAttribute ("vantrelPresetName"), "Dub Station");

    // A state without a name must clear the earlier one, not leave "Dub Station" standing.
    restoreComponentState (*plugin, stateBlockFor (*paramsTree ({ { "feedback", 0.5 } })));
    EXPECT_FALSE (treeOf (*plugin)->hasAttribute ("vantrelPresetName"));
}

TEST_F (HostState, UpgradesStatesFromBeforeTheLateParameters)
{
    // Moves every parameter off its default first. That separates the two rules checked below: the
    // four late parameters go back to their defaults when a state lacks them, while others it
    // lacks, such as feedback, keep their value.
    setEverything();
    const auto before = valuesOf (*plugin);

    // An older state: no filterEnv, lockJitter, lockTimeOffset or inGain, and no feedback either.
    restoreComponentState (
        *plugin, stateBlockFor (*paramsTree ({ { "delayMs", 500.0 }, { "mix", 0.8 }, { "lock", 1.0 } })));

    EXPECT_EQ (textOf (*plugin, "delayMs"), "500.0 ms");
    EXPECT_EQ (textOf (*plugin, "mix"), "0.800");
    EXPECT_EQ (textOf (*plugin, "lock"), textOf (*loadVst3(), "lock")) << "lock comes back off";
    EXPECT_EQ (textOf (*plugin, "filterEnv"), "0.00 oct");
    EXPECT_EQ (parameter (*plugin, "lockJitter").getValue(), 0.0f);
    EXPECT_EQ (textOf (*plugin, "lockTimeOffset"), "0.00 %");
    EXPECT_EQ (textOf (*plugin, "inGain"), "0.0 dB");
    EXPECT_FLOAT_EQ (parameter (*plugin, "feedback").getValue(), before.at ("feedback"))
        << "a parameter the state does not mention keeps its value";
    EXPECT_FLOAT_EQ (parameter (*plugin, "width").getValue(), before.at ("width"));

    // The next save must contain the late parameters, although the state just restored had none of
    // them.
    const auto tree = treeOf (*plugin);
    for (auto* late : { "filterEnv", "lockJitter", "lockTimeOffset", "inGain" })
        EXPECT_NE (tree->getChildByAttribute ("id", late), nullptr) << late;
}

TEST_F (HostState, IgnoresBlocksThatAreNotItsState)
{
    setEverything();
    restoreComponentState (*plugin, stateBlockFor (*paramsTree ({}, "Kept")));
    // Restoring the name also switched lock off and reset the late parameters, so everything is
    // set again. Otherwise a bad block that reset them would go unnoticed.
    setEverything();
    const auto before = valuesOf (*plugin);

    // Both the feedback of 0.1 and the name differ from what the plug-in now holds (0.77 and
    // "Kept"), so a block accepted even in part shows up in one of the two checks.
    const auto good = stateBlockFor (*paramsTree ({ { "feedback", 0.1 } }, "Replaced"));
    const juce::String plainXml = paramsTree ({ { "feedback", 0.1 } })->toString();

    std::vector<std::pair<const char*, juce::MemoryBlock>> blocks;
    blocks.emplace_back ("empty", juce::MemoryBlock());
    // The header alone: it announces a text that isn't there. The truncated block after it has
    // some text, but less than its header says.
    blocks.emplace_back ("eight bytes", juce::MemoryBlock (good.getData(), 8));
    blocks.emplace_back ("truncated", juce::MemoryBlock (good.getData(), good.getSize() / 2));
    blocks.emplace_back ("plain XML text",
                         juce::MemoryBlock (plainXml.toRawUTF8(), plainXml.getNumBytesAsUTF8()));
    // A well-formed block in which only the root's tag is wrong.
    blocks.emplace_back ("foreign root", stateBlockFor (juce::XmlElement ("OTHERPLUGIN")));
    {
        // The fixed seed gives the same bytes on every run, so a failure can be repeated.
        juce::Random random (42);
        juce::MemoryBlock garbage (512);
        random.fillBitsRandomly (garbage.getData(), garbage.getSize());
        blocks.emplace_back ("garbage", garbage);
    }
    {
        auto badMagic = good;
        static_cast<char*> (badMagic.getData())[0] = 'X';
        blocks.emplace_back ("wrong magic", badMagic);
    }
    {
        // Bytes 4 to 7 hold the text's length. The text itself is still there, so only the header
        // is wrong.
        auto zeroLength = good;
        std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);
        blocks.emplace_back ("zero length", zeroLength);
    }

    // The blocks go to one instance without a reset in between, as each must leave it unchanged.
    // After a first failure, later ones may fail only because of it.
    for (const auto& [what, block] : blocks)
    {
        restoreComponentState (*plugin, block);
        EXPECT_EQ (valuesOf (*plugin), before) << what;
        EXPECT_EQ (treeOf (*plugin)->getStringAttribute ("vantrelPresetName"), "Kept") << what;
    }
}

// Broken sessions: JUCE's parser looped for ever on the first, read past the block on the second
// and overflowed its stack expanding the third's entity; the last was restored and silenced the
// plug-in.
TEST_F (HostState, RefusesBrokenStatesAtOnceAndChangesNothing)
{
    setEverything();
    restoreComponentState (*plugin, stateBlockFor (*paramsTree ({}, "Kept")));
    setEverything();
    const auto before = valuesOf (*plugin);

    for (const auto* name : { "state-processing-instruction.bin", "state-invalid-utf8.bin",
                              "state-recursive-entity.bin", "state-nan-mix.bin" })
    {
        // An unreadable file could look like a state that was properly refused; the expectation
        // inside testData is what makes the test fail then. Loading it here also keeps the file
        // access out of the timed call.
        const auto block = testData (name);
        expectReturnsWithin (10s, name, [&] { restoreComponentState (*plugin, block); });
        EXPECT_EQ (valuesOf (*plugin), before) << name;
        EXPECT_EQ (treeOf (*plugin)->getStringAttribute ("vantrelPresetName"), "Kept") << name;
        expectFiniteSavedValues (*plugin, name);
    }
}

TEST_F (HostState, StateWithANonFiniteValueLeavesTheSoundAlone)
{
    for (const auto* text : { R"(<PARAMS><PARAM id="mix" value="nan"/></PARAMS>)",
                              R"(<PARAMS><PARAM id="feedback" value="nan"/></PARAMS>)",
                              R"(<PARAMS><PARAM id="delayMs" value="-inf"/></PARAMS>)" })
    {
        // A new instance for each text, so that one bad value can't hide or cause the next one's
        // failure, and the sound is that of the default settings.
        auto fresh = loadVst3();
        ASSERT_NE (fresh, nullptr);
        restoreComponentState (*fresh, stateBlockFor (*juce::parseXML (text)));
        expectFiniteSavedValues (*fresh, text);

        // A click, then its first echo a dotted eighth (375 ms) later at the default settings.
        fresh->prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        float dry = 0.0f, echo = 0.0f;

        // 48 blocks of 512 samples are 24576 samples, or 512 ms at 48 kHz. The echo at 375 ms is
        // sample 18000, which falls in block 35, so the loop runs well past it.
        for (int block = 0; block < 48; ++block)
        {
            // processBlock writes its output into the same buffer, so without clearing it the last
            // block's output would be fed back in as input.
            buffer.clear();
            if (block == 0)
                buffer.setSample (0, 0, 0.5f), buffer.setSample (1, 0, 0.5f);

            fresh->processBlock (buffer, midi);
            (block == 0 ? dry : echo) = std::max (block == 0 ? dry : echo, buffer.getMagnitude (0, 512));
        }

        // Block 0 gives the dry peak and the later blocks the echo's. A NaN magnitude never
        // replaces a kept peak, since std::max returns its first argument when the comparison is
        // false, so an output of NaN throughout leaves 0 and fails here.
        EXPECT_GT (dry, 0.1f) << text;
        EXPECT_GT (echo, 0.05f) << text;
        fresh->releaseResources();
    }
}

// A host can send any normalised value, NaN included; the saved state must still restore.
TEST_F (HostState, NeverSavesANonFiniteValue)
{
    // What the parameters become is left open; the test demands only that the values written to
    // the saved state are finite.
    parameter (*plugin, "mix").setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    parameter (*plugin, "delayMs").setValueNotifyingHost (std::numeric_limits<float>::infinity());
    expectFiniteSavedValues (*plugin, "after NaN and infinity from the host");
}

// The host builds and destroys the plug-in on its own thread while the module's message thread
// (JUCE's own, on Linux) runs the parameter state's timer from the moment the state's JUCE base
// is built. ThreadSanitizer reported that timer racing the construction of the state; each
// instance here lives long enough for the timer to fire and flush a changed value.
TEST (HostedLifetime, InstancesComeAndGoWhileTheModuleRunsItsTimers)
{
    // Each instance is destroyed at the end of its round, before the next is loaded. The feedback
    // differs every time (0.1, 0.2, 0.3), so a value carried over from an earlier instance would
    // show.
    for (int i = 1; i <= 3; ++i)
    {
        auto plugin = loadVst3();
        ASSERT_NE (plugin, nullptr);
        setFromText (*plugin, "feedback", juce::String (0.1 * i));
        std::this_thread::sleep_for (250ms);

        const auto tree = treeOf (*plugin);
        ASSERT_NE (tree, nullptr);
        // The parameter holds a float, and 0.3 as a float is about 0.300000012, hence a tolerance
        // instead of an exact comparison.
        EXPECT_NEAR (tree->getChildByAttribute ("id", "feedback")->getDoubleAttribute ("value"), 0.1 * i,
                     1.0e-6);
    }
}
