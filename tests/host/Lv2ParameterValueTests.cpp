// What an LV2 host that listens to the plug-in's notifications sees of its parameter values.

#include "processor/ParameterIds.h"
#include "support/HostedPlugin.h"

#include <map>

using namespace kelvo::test;

namespace
{
// Loads the plug-in as an LV2 host would and checks that the values it reports to parameter
// listeners equal the values it holds. ReportedValues subscribes to the hosted parameters and
// keeps the latest value per index; each test attaches it, runs one block and then compares. The
// first test covers a fresh instance, the second one that has just taken over another instance's
// saved state.
std::unique_ptr<juce::AudioPluginInstance> loadKelvoLv2 (juce::LV2PluginFormat& format)
{
    juce::OwnedArray<juce::PluginDescription> types;

    for (const auto& identifier : format.searchPathsForPlugins (
             juce::FileSearchPath (lv2Bundle().getParentDirectory().getFullPathName()), false))
        if (identifier == KELVO_LV2_URI)
            format.findAllTypesForFile (types, identifier);

    // A bundle that was not found becomes a null pointer, which the tests assert on before using
    // it.
    if (types.isEmpty())
        return {};

    juce::String error;
    return format.createInstanceFromDescription (*types[0], 48000.0, 256, error);
}

// Records the last value the plug-in reported to the host for each hosted parameter.
class ReportedValues : juce::AudioProcessorParameter::Listener
{
public:
    explicit ReportedValues (juce::AudioPluginInstance& pluginToWatch)
        : plugin (pluginToWatch)
    {
        for (auto* parameter : plugin.getParameters())
            parameter->addListener (this);
    }

    // The tests declare this object after the plug-in's pointer, so it is destroyed first and the
    // parameters still exist here.
    ~ReportedValues() override
    {
        for (auto* parameter : plugin.getParameters())
            parameter->removeListener (this);
    }

    // Every parameter of the plug-in reported, with the value the plug-in holds.
    void expectEveryParameterReported() const
    {
        for (const auto* parameterId : kelvo::parameterIds)
        {
            const auto& hosted = parameter (plugin, parameterId);
            const auto found = values.find (hosted.getParameterIndex());
            // A failed ASSERT leaves only this function: the remaining parameters go unchecked,
            // but the calling test carries on.
            ASSERT_NE (found, values.end()) << parameterId << " was never reported";
            EXPECT_FLOAT_EQ (found->second, hosted.getValue()) << parameterId;
        }
    }

private:
    void parameterValueChanged (int index, float value) override { values[index] = value; }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioPluginInstance& plugin;
    std::map<int, float> values;
};

void processOneBlock (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
}

TEST (Lv2Parameters, EveryValueReachesTheHostWithTheFirstBlock)
{
    juce::LV2PluginFormat format;
    auto plugin = loadKelvoLv2 (format);
    ASSERT_NE (plugin, nullptr);

    const ReportedValues reported (*plugin);
    plugin->prepareToPlay (48000.0, 256);
    processOneBlock (*plugin);

    reported.expectEveryParameterReported();
}

TEST (Lv2Parameters, EveryValueReachesTheHostAfterAStateRestore)
{
    juce::LV2PluginFormat format;
    auto saved = loadKelvoLv2 (format);
    auto restored = loadKelvoLv2 (format);
    ASSERT_NE (saved, nullptr);
    ASSERT_NE (restored, nullptr);

    // Both instances get their first block before anything listens, so reports from that block
    // cannot satisfy the check after the restore.
    for (auto* plugin : { saved.get(), restored.get() })
    {
        plugin->prepareToPlay (48000.0, 256);
        processOneBlock (*plugin);
    }

    setFromText (*saved, "delayMs", "300");
    setFromText (*saved, "sync", "Off");
    setFromText (*saved, "division", "1/8T");
    processOneBlock (*saved);
    juce::MemoryBlock state;
    saved->getStateInformation (state);

    const ReportedValues reported (*restored);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    processOneBlock (*restored);

    reported.expectEveryParameterReported();
    // The check above compares the instance only with itself; this line ties it to the saved
    // state.
    EXPECT_EQ (textOf (*restored, "division"), "1/8T");
}
} // namespace
