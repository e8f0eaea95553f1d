// kelvo-lv2meta: completes the LV2 bundle JUCE's helper describes. It gives the plug-in its delay
// class, puts the enumerations' scale points at the parameters' own values and adds the factory
// presets (and INIT), each saved by the plug-in's own state code, as presets the host lists.
//   kelvo-lv2meta BUNDLE FACTORY_FOLDER

#include "PluginTurtle.h"
#include "PresetTurtle.h"

#include "processor/DelayProcessor.h"
#include "state/PresetFile.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
using namespace kelvo::lv2meta;

int fail (const juce::String& message)
{
    std::cerr << "kelvo-lv2meta: " << message << "\n";
    return 1;
}

bool replaceText (const juce::File& file, const juce::String& text)
{
    return text.isNotEmpty() && file.replaceWithText (text, false, false, "\n");
}

Lv2Preset savedPreset (const juce::String& name, DelayProcessor& processor)
{
    Lv2Preset preset{ name, {} };
    processor.getStateInformation (preset.state);
    return preset;
}

// INIT first, then the factory bank in the order the plug-in lists it.
std::optional<std::vector<Lv2Preset>> presetsFrom (const juce::File& factoryFolder)
{
    std::vector<Lv2Preset> presets;

    DelayProcessor initial;
    initial.initialisePreset();
    presets.push_back (savedPreset (kelvo::PresetState::defaultPresetName, initial));

    auto files = factoryFolder.findChildFiles (juce::File::findFiles, false,
                                               juce::String ("*") + kelvo::preset::fileExtension);
    files.sort();

    for (const auto& file : files)
    {
        DelayProcessor processor;

        if (!processor.loadPreset (file))
            return std::nullopt;

        presets.push_back (savedPreset (kelvo::preset::presetNameOf (file), processor));
    }

    return presets;
}

int complete (const juce::File& bundle, const juce::File& factoryFolder)
{
    const auto dsp = bundle.getChildFile ("dsp.ttl");
    const auto manifest = bundle.getChildFile ("manifest.ttl");

    if (!dsp.existsAsFile() || !manifest.existsAsFile())
        return fail ("no plug-in description in " + bundle.getFullPathName());

    DelayProcessor processor;

    if (!replaceText (dsp, withScalePointsAtValues (withDelayClass (dsp.loadFileAsString()), processor)))
        return fail ("cannot complete " + dsp.getFullPathName());

    const auto presets = presetsFrom (factoryFolder);

    if (!presets.has_value() || presets->size() < 2)
        return fail ("cannot read the factory presets in " + factoryFolder.getFullPathName());

    if (!replaceText (bundle.getChildFile ("presets.ttl"), presetsTurtle (*presets)) ||
        !replaceText (manifest, manifestWithPresets (withDelayClass (manifest.loadFileAsString()), *presets)))
        return fail ("cannot write the presets into " + bundle.getFullPathName());

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    if (argc != 3)
    {
        std::cerr << "usage: kelvo-lv2meta BUNDLE FACTORY_FOLDER\n";
        return 2;
    }

    const auto here = juce::File::getCurrentWorkingDirectory();
    return complete (here.getChildFile (juce::String::fromUTF8 (argv[1])),
                     here.getChildFile (juce::String::fromUTF8 (argv[2])));
}
