// Kelvo in a real DAW: Debian's Ardour 7, headless. A session gets a stereo track whose region is a
// short tone burst, Kelvo is inserted (as VST3 and as LV2) and set through Ardour's own plug-in
// parameter API, the session is exported, and the export must hold the dry burst and its echoes at
// the set time and feedback. The export tool reloads the session, so the audio also shows the
// restore; reopening the session then shows what Ardour reads back.

#include "processor/ParameterIds.h"
#include "support/ArdourHeadless.h"
#include "support/HostedPlugin.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>

namespace
{
using kelvo::test::ArdourHeadless;

constexpr double burstStart = 0.5, burstLength = 0.05, sessionLength = 4.0;

enum class Format
{
    vst3,
    lv2
};

struct Settings
{
    std::map<juce::String, float> values; // in the plug-in's own units
    juce::String preset;                  // a preset of the host's own menu, loaded first
};

juce::String pluginLookup (Format format)
{
    return format == Format::vst3 ? "\"Kelvo\", ARDOUR.PluginType.VST3"
                                  : "\"" KELVO_LV2_URI "\", ARDOUR.PluginType.LV2";
}

int indexOf (const juce::String& parameterId)
{
    for (size_t i = 0; i < kelvo::parameterIds.size(); ++i)
        if (parameterId == kelvo::parameterIds[i])
            return (int) i;

    return -1;
}

// Ardour shows a VST3 parameter as its normalised value: the plug-in's own text parser gives it.
float normalisedValueOf (const juce::String& parameterId, float value)
{
    static const auto plugin = kelvo::test::loadVst3();
    auto& parameter = kelvo::test::parameter (*plugin, parameterId);
    return parameter.getValueForText (juce::String (value));
}

juce::String settingLines (Format format, const Settings& settings)
{
    juce::String lines;

    if (settings.preset.isNotEmpty())
        lines << "local presets = kelvo:to_insert():plugin(0)\n"
              << "local preset = presets:preset_by_label(\"" << settings.preset << "\")\n"
              << "assert(preset and preset.valid, \"no preset " << settings.preset << "\")\n"
              << "assert(presets:load_preset(preset), \"preset not loaded\")\n";

    for (const auto& [parameterId, value] : settings.values)
    {
        if (format == Format::vst3)
            lines << "assert(ARDOUR.LuaAPI.set_processor_param(kelvo, " << indexOf (parameterId) << ", "
                  << normalisedValueOf (parameterId, value) << "))\n";
        else
            lines << "control(\"" << parameterId << "\"):set_value(" << value
                  << ", PBD.GroupControlDisposition.NoGroup)\n";
    }

    return lines;
}

const juce::String scriptPrelude = R"lua(
local function log(...)
  local t = {} for _, v in ipairs({...}) do t[#t + 1] = tostring(v) end
  io.stderr:write(table.concat(t, " "), "\n")
end
AudioEngine:set_backend("None (Dummy)", "", "")
)lua";

const juce::String controlFinder = R"lua(
local function control(id)
  local automatable = kelvo:to_automatable()
  for p in automatable:all_automatable_params():iter() do
    local c = automatable:automation_control(p, false)
    if c:name():sub(-#id - 1) == ":" .. id then return c end
  end
  error("no control " .. id)
end
)lua";

// The session: one stereo track whose region is 50 ms of Ardour's own sine generator at 0.5 s.
juce::String creationScript (const juce::File& folder, const juce::String& name, Format format,
                             const Settings& settings)
{
    return scriptPrelude + "assert(create_session(\"" + folder.getFullPathName() + "\", \"" + name +
           "\", 48000), \"no session\")\n" + R"lua(
local rate = Session:nominal_sample_rate()
local track = Session:new_audio_track(2, 2, nil, 1, "Kelvo", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
local generator = ARDOUR.LuaAPI.new_luaproc(Session, "SinGen")
track:add_processor_by_index(generator, 0, nil, true)
ARDOUR.LuaAPI.set_processor_param(generator, 1, -6)
)lua" + "local burst = track:bounce_range(0, math.floor(rate * " +
           juce::String (burstLength) + "), ARDOUR.InterThreadInfo(), generator, true, \"burst\", false)\n" +
           "track:remove_processor(generator, nil, true)\n" +
           "track:playlist():add_region(burst, Temporal.timepos_t(math.floor(rate * " +
           juce::String (burstStart) + ")), 1, false, 0, 0, false)\n" +
           "local kelvo = ARDOUR.LuaAPI.new_plugin(Session, " + pluginLookup (format) + ", \"\")\n" +
           "assert(not kelvo:isnil(), \"Kelvo is not in Ardour's plug-in list\")\n" +
           "track:add_processor_by_index(kelvo, 0, nil, true)\n" + controlFinder +
           settingLines (format, settings) +
           // LV2 values reach the plug-in with the engine's next cycles: let them run before saving.
           "ARDOUR.LuaAPI.usleep(1000000)\n"
           "Session:save_state(\"\", false, false, false, false, false)\nclose_session()\n";
}

// Reopens the session, reports the VST3 parameters as Ardour reads them, and saves a snapshot,
// which stores the plug-in state of the reloaded plug-in.
juce::String reopeningScript (const juce::File& folder, const juce::String& name)
{
    return scriptPrelude + "assert(load_session(\"" + folder.getFullPathName() + "\", \"" + name +
           "\"), \"cannot reopen\")\n" + R"lua(
ARDOUR.LuaAPI.usleep(1000000)
local kelvo = Session:route_by_name("Kelvo"):nth_plugin(0)
assert(not kelvo:isnil(), "Kelvo is gone")
for i = 0, 23 do log("kelvo-value", i, ARDOUR.LuaAPI.get_processor_param(kelvo, i)) end
Session:save_state("reopened", false, false, false, false, false)
close_session()
)lua";
}

std::map<int, float> reportedValues (const juce::String& output)
{
    std::map<int, float> values;

    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("kelvo-value "))
        {
            const auto fields = juce::StringArray::fromTokens (line, " ", {});
            values[fields[1].getIntValue()] = fields[2].getFloatValue();
        }

    return values;
}

// The plug-in state Ardour stored last for the LV2 plug-in, read as the plug-in's parameter values.
std::map<juce::String, float> storedLv2Values (const juce::File& session)
{
    auto states = session.getChildFile ("plugins").findChildFiles (juce::File::findFiles, true, "state.ttl");
    std::sort (states.begin(), states.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getLastModificationTime() < b.getLastModificationTime(); });

    std::map<juce::String, float> values;

    if (states.isEmpty())
        return values;

    const auto text = states.getLast().loadFileAsString();
    const auto encoded = text.fromFirstOccurrenceOf (":StateString> \"", false, false)
                             .upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock block;

    if (!block.fromBase64Encoding (encoded))
        return values;

    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            values[child->getStringAttribute ("id")] = (float) child->getDoubleAttribute ("value");

    return values;
}

// The exported mix, both channels.
juce::AudioBuffer<float> readExport (const juce::File& wav, double& sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (wav));
    juce::AudioBuffer<float> audio;

    if (reader != nullptr)
    {
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        sampleRate = reader->sampleRate;
    }

    return audio;
}

struct ExportedEchoes
{
    const juce::AudioBuffer<float>& audio;
    const double rate;
    const juce::String& transcript;

    float peakIn (double from, double to) const
    {
        const auto first = juce::jlimit (0, audio.getNumSamples(), (int) (from * rate));
        const auto last = juce::jlimit (first, audio.getNumSamples(), (int) (to * rate));
        float peak = 0.0f;

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            peak = juce::jmax (peak, audio.getMagnitude (channel, first, last - first));

        return peak;
    }

    // When the signal first rises above the level, after a time.
    double onsetAfter (double from, float level) const
    {
        for (auto i = (int) (from * rate); i < audio.getNumSamples(); ++i)
            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                if (std::abs (audio.getSample (channel, i)) > level)
                    return i / rate;

        return -1.0;
    }

    // The dry burst, then echoes every delay, the first at the wet/dry ratio, each the feedback
    // times the one before, and silence between.
    void expect (double delaySeconds, float firstEchoRatio, float feedback, int echoesToCheck) const
    {
        const auto dry = peakIn (burstStart, burstStart + burstLength);
        ASSERT_GT (dry, 0.001f) << "no dry burst in the export\n" << transcript;
        EXPECT_LT (peakIn (0.0, burstStart - 0.01), dry * 1.0e-3f) << "sound before the burst";
        EXPECT_NEAR (onsetAfter (burstStart + burstLength + 0.005, dry * 0.2f), burstStart + delaySeconds,
                     0.002)
            << "the first echo is not at the delay time";

        auto previous = dry;

        for (int echo = 1; echo <= echoesToCheck; ++echo)
        {
            const auto start = burstStart + echo * delaySeconds;
            const auto level = peakIn (start, start + burstLength);
            const auto expected = echo == 1 ? firstEchoRatio : feedback;
            EXPECT_NEAR (level / previous, expected, expected * 0.1f) << "echo " << echo;
            EXPECT_LT (peakIn (start - delaySeconds + burstLength + 0.01, start - 0.005), dry * 0.01f)
                << "no silence before echo " << echo;
            previous = level;
        }
    }
};

class ArdourSession : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        if (!ArdourHeadless::isInstalled())
            GTEST_SKIP() << "Ardour 7 is not installed (Debian's ardour package)";

        ASSERT_TRUE (ardour.isReady()) << ardour.lastOutput();
    }

    // Creates the session with these settings and exports it.
    ExportedEchoes createAndExport (const Settings& settings)
    {
        const auto folder = ardour.sessionFolder (name);
        EXPECT_TRUE (ardour.runLua (creationScript (folder, name, GetParam(), settings)))
            << ardour.lastOutput();
        EXPECT_TRUE (ardour.setSessionRange (name, sessionLength));

        const auto wav = folder.getSiblingFile ("export.wav");
        EXPECT_TRUE (ardour.exportSession (name, wav)) << ardour.lastOutput();
        exported = readExport (wav, exportRate);
        transcript = ardour.transcript();
        EXPECT_EQ (exported.getNumChannels(), 2);
        return { exported, exportRate, transcript };
    }

    bool reopen() { return ardour.runLua (reopeningScript (ardour.sessionFolder (name), name)); }

    // The values Ardour holds for the plug-in once the session is reopened: the parameters it reads
    // for VST3, the state it stored for LV2.
    void expectReadBack (const std::map<juce::String, float>& values)
    {
        ASSERT_TRUE (reopen()) << ardour.lastOutput();

        if (GetParam() == Format::vst3)
        {
            const auto read = reportedValues (ardour.lastOutput());

            for (const auto& [parameterId, value] : values)
                EXPECT_NEAR (read.at (indexOf (parameterId)), normalisedValueOf (parameterId, value), 1.0e-4f)
                    << parameterId;
        }
        else
        {
            const auto stored = storedLv2Values (ardour.sessionFolder (name));

            for (const auto& [parameterId, value] : values)
                EXPECT_NEAR (stored.at (parameterId), value, 1.0e-4f * juce::jmax (1.0f, std::abs (value)))
                    << parameterId;
        }
    }

    ArdourHeadless ardour;
    const juce::String name{ "kelvo" };
    juce::AudioBuffer<float> exported;
    double exportRate = 0.0;
    juce::String transcript;
};

TEST_P (ArdourSession, EchoesAtTheSetTimeAndReadsTheValuesBack)
{
    const std::map<juce::String, float> values{ { kelvo::id::sync, 0.0f },
                                                { kelvo::id::delayMs, 300.0f },
                                                { kelvo::id::feedback, 0.5f },
                                                { kelvo::id::mix, 0.5f } };

    // Equal-power mix at 0.5: the first echo as loud as the dry burst, then halving.
    createAndExport ({ values, {} }).expect (0.3, 1.0f, 0.5f, 4);
    expectReadBack (values);
}

INSTANTIATE_TEST_SUITE_P (Formats, ArdourSession, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& test) { return test.param == Format::vst3 ? "VST3" : "LV2"; });

// A factory preset chosen from the host's own LV2 preset list restores what the preset holds.
class ArdourLv2Preset : public ArdourSession
{
};

TEST_P (ArdourLv2Preset, RestoresTheFactoryPreset)
{
    const std::map<juce::String, float> presetValues{
        { kelvo::id::sync, 0.0f },  { kelvo::id::delayMs, 115.0f },  { kelvo::id::feedback, 0.15f },
        { kelvo::id::mix, 0.3f },   { kelvo::id::filterType, 1.0f }, { kelvo::id::filterHz, 5200.0f },
        { kelvo::id::width, 0.5f }, { kelvo::id::lock, 0.0f }
    };

    // Mix 0.3: the first echo sin(0.15 pi) / cos(0.15 pi) of the dry burst.
    createAndExport ({ {}, "Tape Slapback" }).expect (0.115, 0.5095f, 0.15f, 2);
    expectReadBack (presetValues);
}

INSTANTIATE_TEST_SUITE_P (Formats, ArdourLv2Preset, ::testing::Values (Format::lv2),
                          [] (const auto&) { return "LV2"; });
} // namespace
