// kelvo-presetgen: writes the factory bank with the plug-in's own save code, and installs a bank
// folder into the machine-wide factory folder the plug-in lists.

#include "FactoryBank.h"

#include "processor/DelayProcessor.h"
#include "state/PresetFile.h"
#include "state/PresetFolders.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace
{
// Goes to stderr with exit code 2 when the arguments are wrong, while a command that starts and
// then fails exits with 1 through fail().
const char* const usage =
    "usage: kelvo-presetgen write FOLDER     write the factory bank into FOLDER\n"
    "       kelvo-presetgen install FOLDER   copy the presets in FOLDER into the factory folder\n";

// Returns the exit code as well as printing, so a caller can report and leave in one statement:
// return fail (...).
int fail (const juce::String& message)
{
    std::cerr << "kelvo-presetgen: " << message << "\n";
    return 1;
}

// Looks only at the folder's own files, not its subfolders, and sorts them so that every pass over
// them runs in a fixed order.
juce::Array<juce::File> presetsIn (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false,
                                        juce::String ("*") + kelvo::preset::fileExtension);
    files.sort();
    return files;
}

// Files with another extension stay. The first failed delete ends the loop, and presets deleted
// before it are not restored.
bool removePresetsIn (const juce::File& folder)
{
    for (const auto& file : presetsIn (folder))
        if (!file.deleteFile())
            return false;

    return true;
}

// Returns an empty string on success, otherwise the first problem met. Parameters the preset does
// not list are left as they are, so the processor must still hold its defaults.
juce::String setValues (DelayProcessor& processor, const kelvo::presetgen::FactoryPreset& preset)
{
    for (const auto& [parameterId, value] : preset.values)
    {
        auto* parameter = processor.presetState.getParameter (parameterId);

        if (parameter == nullptr)
            return juce::String ("unknown parameter ") + parameterId;

        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

        // Reading the value back catches one that the range clamped or a step snapped elsewhere.
        // The tolerance grows with the value: 500 may be off by 0.5, while anything up to 1,
        // negatives included, may be off by 0.001.
        if (std::abs (parameter->convertFrom0to1 (parameter->getValue()) - value) >
            1.0e-3f * std::max (1.0f, value))
            return juce::String (parameterId) + " cannot hold " + juce::String (value);
    }

    return {};
}

int writeBank (const juce::File& folder)
{
    if (folder.createDirectory().failed() || !removePresetsIn (folder))
        return fail ("cannot prepare " + folder.getFullPathName());

    for (const auto& preset : kelvo::presetgen::factoryBank())
    {
        // A new processor for each preset keeps values set by the previous one from leaking into
        // this one.
        DelayProcessor processor;

        if (const auto error = setValues (processor, preset); error.isNotEmpty())
            return fail (juce::String (preset.name) + ": " + error);

        if (const auto result =
                processor.presetState.savePreset (folder, preset.name, kelvo::preset::fileExtension);
            result.failed())
            return fail (juce::String (preset.name) + ": " + result.getErrorMessage());

        // The bank's name must survive saving unchanged, so a name that the save code altered
        // stops the run.
        if (processor.presetState.getPresetName() != preset.name)
            return fail (juce::String (preset.name) + " was saved as " +
                         processor.presetState.getPresetName());
    }

    std::cout << "Wrote " << kelvo::presetgen::factoryBank().size() << " presets into "
              << folder.getFullPathName() << "\n";
    return 0;
}

int installBank (const juce::File& from)
{
    const auto presets = presetsIn (from);

    if (presets.isEmpty())
        return fail ("no presets in " + from.getFullPathName());

    // Every file is checked before the factory folder is touched, so one bad preset leaves the
    // installed bank as it was.
    for (const auto& file : presets)
        if (!kelvo::preset::isValidPresetTree (kelvo::preset::readPresetFile (file, "PARAMS"), "PARAMS"))
            return fail ("not a valid preset: " + file.getFullPathName());

    const auto factory = kelvo::PresetFolders::standard().factory;

    if (factory.createDirectory().failed() || !removePresetsIn (factory))
        return fail ("cannot write the factory folder " + factory.getFullPathName());

    for (const auto& file : presets)
        if (!file.copyFileTo (factory.getChildFile (file.getFileName())))
            return fail ("cannot copy " + file.getFileName() + " into " + factory.getFullPathName());

    std::cout << "Installed " << presets.size() << " factory presets in " << factory.getFullPathName()
              << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // Must outlive every DelayProcessor made below, because JUCE's message manager has to exist
    // while they are in use.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    if (argc != 3)
    {
        std::cerr << usage;
        return 2;
    }

    const juce::String command (argv[1]);
    const auto folder =
        juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[2]));

    if (command == "write")
        return writeBank (folder);

    if (command == "install")
        return installBank (folder);

    std::cerr << usage;
    return 2;
}
