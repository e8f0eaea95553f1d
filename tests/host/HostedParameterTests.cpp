// What a VST3 host sees of Kelvo's parameters, buses and tail.

#include "support/HostedPlugin.h"

#include <cmath>

using namespace kelvo::test;

namespace
{
// Compares what a host can read from the loaded plug-in, namely its description, parameters, text
// forms, bus layouts and tail length, with fixed expectations. Several tests walk a table of
// cases; typed values go in through setFromText and come back through textOf, so parsing and
// formatting are checked together. The tail tests set parameters first, then prepare the plug-in,
// read the tail and release it again. The fixture supplies a new instance for each test, and the
// tail table replaces it for each case as well.
struct ExpectedParameter
{
    const char* parameterId;
    const char* name;
};

// The order matters: entry i is compared with the host's parameter i, so a new or moved entry has
// to sit where the plug-in publishes it.
const ExpectedParameter expectedParameters[] = {
    { "delayMs", "Delay Time" },
    { "feedback", "Feedback" },
    { "mix", "Mix" },
    { "sync", "Tempo Sync" },
    { "division", "Division" },
    { "lock", "Lock" },
    { "lockSat", "Lock Saturation" },
    { "lockRing", "Lock Ring Mod" },
    { "filterType", "Filter Type" },
    { "filterHz", "Filter Freq" },
    { "filterRes", "Resonance" },
    { "pingPong", "Ping Pong" },
    { "width", "Width" },
    { "scDuck", "Duck" },
    { "scAttack", "Duck Attack" },
    { "scRelease", "Duck Release" },
    { "scSource", "Duck Source" },
    { "outGain", "Output" },
    { "srcMute", "Mute Source" },
    { "bypass", "Bypass" },
    { "filterEnv", "Filter Envelope" },
    { "lockJitter", "Lock Jitter" },
    { "lockTimeOffset", "Locked Loop Time" },
    { "inGain", "Input Gain" },
};

class HostedKelvo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin = loadVst3();
        // Stops the test before its body runs, so the tests can use plugin without a null check.
        ASSERT_NE (plugin, nullptr) << "could not load " << vst3Bundle().getFullPathName();
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST_F (HostedKelvo, IdentifiesItselfAsTheDelayEffect)
{
    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (description.name, "Kelvo");
    EXPECT_EQ (description.manufacturerName, "Vantrel Audio");
    EXPECT_EQ (description.version, "1.1.0");
    EXPECT_EQ (description.category, "Fx|Delay");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    // A host compensates for reported latency, so the delay time, which is the effect itself, must
    // not appear here.
    EXPECT_EQ (plugin->getLatencySamples(), 0);
}

TEST_F (HostedKelvo, PublishesTheParametersInOrderWithTheirNames)
{
    const auto& parameters = plugin->getParameters();
    // This has to be an ASSERT: the loop indexes expectedParameters by the host's parameter number
    // and would run past its end if the plug-in published more.
    ASSERT_EQ (parameters.size(), (int) std::size (expectedParameters));

    for (int i = 0; i < parameters.size(); ++i)
    {
        SCOPED_TRACE (expectedParameters[i].parameterId);
        // Compares addresses, so a lookup by ID has to find the very object at position i.
        EXPECT_EQ (&parameter (*plugin, expectedParameters[i].parameterId), parameters[i]);
        EXPECT_EQ (parameters[i]->getName (100), expectedParameters[i].name);
        EXPECT_TRUE (parameters[i]->isAutomatable());
    }

    // The host's bypass control has to be the same object as the listed parameter, otherwise the
    // two could disagree.
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, &parameter (*plugin, "bypass"));
}

TEST_F (HostedKelvo, ShowsDefaultsAsTheirTextForms)
{
    // The texts fix the number of decimals as well as the value: scAttack shows 5.0 ms, but
    // scRelease shows 150 ms.
    const std::pair<const char*, const char*> defaults[] = {
        { "delayMs", "375.0 ms" },   { "feedback", "0.400" },        { "mix", "0.500" },
        { "division", "1/8." },      { "lockRing", "0.0 Hz" },       { "filterType", "HP" },
        { "filterHz", "20.0 Hz" },   { "width", "1.000" },           { "scAttack", "5.0 ms" },
        { "scRelease", "150 ms" },   { "scSource", "Internal" },     { "outGain", "0.0 dB" },
        { "filterEnv", "0.00 oct" }, { "lockTimeOffset", "0.00 %" }, { "inGain", "0.0 dB" },
    };

    for (const auto& [parameterId, text] : defaults)
        EXPECT_EQ (textOf (*plugin, parameterId), text) << parameterId;
}

TEST_F (HostedKelvo, ReadsAndWritesValuesThroughTheirTextForms)
{
    struct Case
    {
        const char* parameterId;
        const char* typed;
        const char* shown;
    };

    // For delayMs, 999.9 still shows milliseconds while 1000 turns into 1.00 s. A k is ignored
    // there, so 2k gives 2.0 ms, yet for filterHz it means 2000 Hz. Values out of range end on a
    // limit: 9000 gives 4.00 s and a feedback of 2 gives 0.950. Text without a number, such as
    // off, gives 1.0 ms.
    const Case cases[] = {
        { "delayMs", "1.5 s", "1.50 s" },
        { "delayMs", "250ms", "250.0 ms" },
        { "delayMs", "999.9", "999.9 ms" },
        { "delayMs", "1000", "1.00 s" },
        { "delayMs", "3 MS", "3.0 ms" },
        { "delayMs", "2k", "2.0 ms" },
        { "delayMs", "off", "1.0 ms" },
        { "delayMs", "9000", "4.00 s" },
        { "feedback", "2", "0.950" },
        { "filterHz", "2k", "2000 Hz" },
        { "filterHz", "999.9 Hz", "999.9 Hz" },
        { "filterHz", "20000", "20000 Hz" },
        { "lockRing", "1.5 kHz", "1500 Hz" },
        { "filterEnv", "+1.25 oct", "+1.25 oct" },
        { "filterEnv", "-2", "-2.00 oct" },
        { "outGain", "-3 dB", "-3.0 dB" },
        { "inGain", "-24", "-24.0 dB" },
        { "lockTimeOffset", "-25", "-25.00 %" },
        { "lockTimeOffset", "12.5", "12.50 %" },
        { "scRelease", "150.4", "150 ms" },
    };

    // The cases run on one instance without a reset, so each has to give its result whatever value
    // the row before it left behind.
    for (const auto& c : cases)
    {
        setFromText (*plugin, c.parameterId, c.typed);
        EXPECT_EQ (textOf (*plugin, c.parameterId), c.shown)
            << c.parameterId << " typed as '" << c.typed << "'";
    }
}

TEST_F (HostedKelvo, AcceptsMatchingMonoOrStereoLayoutsWithAnOptionalSidechain)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        Set in, out, sidechain;
        bool accepted;
    };

    // Main input and output have to agree and be mono or stereo. The sidechain may be narrower
    // than the main bus, as in the row with stereo and mono, but 5.1 is refused in either place.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), Set::disabled(), true },
        { Set::mono(), Set::mono(), Set::disabled(), true },
        { Set::mono(), Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), Set::mono(), true },
        { Set::mono(), Set::stereo(), Set::disabled(), false },
        { Set::stereo(), Set::mono(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), Set::disabled(), false },
        { Set::stereo(), Set::stereo(), Set::create5point1(), false },
    };

    // The layouts below name two input buses each, so the count is settled before they are tried.
    ASSERT_EQ (plugin->getBusCount (true), 2) << "main input and sidechain";

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        // An unused sidechain is passed as a disabled set instead of being left out, which keeps
        // the number of input buses at two.
        layout.inputBuses = { c.in, c.sidechain };
        layout.outputBuses = { c.out };
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription() << " with sidechain "
            << c.sidechain.getDescription();
    }
}

TEST_F (HostedKelvo, ReportsATailOfRepeatsUntilSixtyDecibelsDown)
{
    struct Case
    {
        std::vector<std::pair<const char*, const char*>> settings;
        double seconds;
    };

    // The tail is the number of repeats times the delay, plus 1.2 seconds. The repeats are counted
    // until feedback has brought the level down to 0.001: with 0.4, seven leave about 0.0016 and
    // eight about 0.0007, so it takes 8; with 0.95 it takes 135. Feedback 0 still counts one
    // repeat, and lock makes the tail infinite. The third case turns sync off so that delayMs sets
    // the time.
    const Case cases[] = {
        { {}, 8 * 0.375 + 1.2 },
        { { { "feedback", "0" } }, 0.375 + 1.2 },
        { { { "sync", "0" }, { "delayMs", "4000" }, { "feedback", "0.95" } }, 135 * 4.0 + 1.2 },
        { { { "lock", "1" } }, std::numeric_limits<double>::infinity() },
    };

    for (const auto& c : cases)
    {
        // A new instance for each case keeps the settings of the previous one out; the first case
        // depends on untouched defaults.
        plugin = loadVst3();
        for (const auto& [parameterId, text] : c.settings)
            setFromText (*plugin, parameterId, text);

        // The tail is read while the plug-in is prepared at 48 kHz, and the tolerance below is one
        // sample at that rate.
        plugin->prepareToPlay (48000.0, 512);
        const auto tail = plugin->getTailLengthSeconds();
        plugin->releaseResources();

        // Infinity minus infinity is not a number and fits no tolerance, so the infinite case
        // needs its own check.
        if (std::isinf (c.seconds))
            EXPECT_TRUE (std::isinf (tail));
        else
            EXPECT_NEAR (tail, c.seconds, 1.0 / 48000.0);
    }
}

TEST_F (HostedKelvo, FollowsTheHostTempoWhenSynced)
{
    // Reports just a tempo and a running transport; the other position fields stay unset.
    struct Transport : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setIsPlaying (true);
            return info;
        }
        double bpm = 120.0;
    } transport;

    // The delay is only audible after the signal-path work, so this checks the tail, which follows
    // the effective delay time: 1/4 at 60 BPM is one second.
    setFromText (*plugin, "division", "1/4");
    // Without feedback there is a single repeat, so the tail is one delay plus the fixed part: 1.0
    // + 1.2 = 2.2 seconds.
    setFromText (*plugin, "feedback", "0");
    transport.bpm = 60.0;
    plugin->setPlayHead (&transport);
    plugin->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    // A play head may only be queried during processBlock, so one block has to run before the tail
    // can reflect the 60 BPM.
    plugin->processBlock (buffer, midi);

    EXPECT_NEAR (plugin->getTailLengthSeconds(), 1.0 + 1.2, 1.0 / 48000.0);
    plugin->releaseResources();
    // transport is a local and goes away before the fixture's plugin does, so the pointer to it
    // has to be withdrawn first.
    plugin->setPlayHead (nullptr);
}
