/*
 * Finds a preset by name or path, reads it into a state tree and hands it to a hosted plug-in.
 * choosePreset covers the lookup and the reading, and gives back a PresetChoice with either a tree
 * or an error. loadPresetInto needs a choice without an error: it wraps the tree the way JUCE's
 * VST3 host stores state, sets it, then reads the state back to see whether it arrived. The preset
 * name written into the tree while reading is what that check compares. describePresets lists the
 * same folders that the lookup searches.
 */
#include "RenderPresets.h"

#include "state/PresetFile.h"

namespace kelvo::render
{
namespace
{
    const juce::Identifier stateType{ "PARAMS" };
    const juce::Identifier presetNameProperty{ "vantrelPresetName" };

    // JUCE's VST3 host keeps a plug-in's component state as base64 text in this element.
    constexpr const char* hostedStateTag = "VST3PluginState";
    constexpr const char* componentStateTag = "IComponent";

    // The preset extension or a slash of either kind marks a path, so a preset whose name contains
    // a slash cannot be found by name.
    bool looksLikePath (const juce::String& text)
    {
        return text.endsWithIgnoreCase (preset::fileExtension) || text.containsAnyOf ("/\\");
    }

    // Builds two layers: the tree as JUCE's binary XML, encoded as base64 text inside the
    // component element, and that document as binary XML again. pluginStateOf undoes the same
    // steps in reverse.
    juce::MemoryBlock hostedStateFor (const juce::ValueTree& tree)
    {
        juce::MemoryBlock pluginState;
        if (const auto xml = tree.createXml())
            juce::AudioProcessor::copyXmlToBinary (*xml, pluginState);

        juce::XmlElement hosted (hostedStateTag);
        hosted.createNewChildElement (componentStateTag)->addTextElement (pluginState.toBase64Encoding());

        juce::MemoryBlock hostedState;
        juce::AudioProcessor::copyXmlToBinary (hosted, hostedState);
        return hostedState;
    }

    // The plug-in's own state tree, read back through the host as a check that it took the preset.
    juce::ValueTree pluginStateOf (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock hostedState;
        plugin.getStateInformation (hostedState);

        const auto hosted =
            juce::AudioProcessor::getXmlFromBinary (hostedState.getData(), (int) hostedState.getSize());
        const auto* component = hosted != nullptr ? hosted->getChildByName (componentStateTag) : nullptr;

        juce::MemoryBlock pluginState;
        // Any layer that cannot be read gives an invalid tree. Its properties are void, so the
        // name check in loadPresetInto fails instead of passing by accident.
        if (component == nullptr || !pluginState.fromBase64Encoding (component->getAllSubText()))
            return {};

        const auto xml =
            juce::AudioProcessor::getXmlFromBinary (pluginState.getData(), (int) pluginState.getSize());
        return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree{};
    }

    PresetChoice readPreset (const juce::File& file)
    {
        auto tree = preset::readPresetFile (file, stateType);

        if (!preset::isValidPresetTree (tree, stateType))
            return { file,
                     {},
                     "cannot load preset " + file.getFullPathName() + ": the file is invalid or unreadable" };

        // The name comes from the file, so a renamed preset carries its current name, and the
        // property is always there for the later check.
        tree.setProperty (presetNameProperty, preset::presetNameOf (file), nullptr);
        return { file, tree, {} };
    }

    // Fills in only the file or the error; the tree is left to readPreset. Something that looks
    // like a path is never searched for by name.
    PresetChoice findPreset (const juce::String& nameOrFile, const PresetFolders& folders)
    {
        const auto asFile = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrFile);

        if (looksLikePath (nameOrFile))
        {
            if (asFile.existsAsFile())
                return { asFile, {}, {} };

            return { {}, {}, "preset file not found: " + asFile.getFullPathName() };
        }

        // Case is ignored, and the first match in the order findPresets returns wins.
        for (const auto& file : folders.findPresets())
            if (preset::presetNameOf (file).equalsIgnoreCase (nameOrFile.trim()))
                return { file, {}, {} };

        // Tried last, so a preset in the folders takes precedence over a file of the same name in
        // the working directory.
        if (asFile.existsAsFile())
            return { asFile, {}, {} };

        return { {},
                 {},
                 "unknown preset '" + nameOrFile +
                     "'; kelvo-render --list-presets shows the user and factory presets" };
    }

} // namespace

PresetChoice choosePreset (const juce::String& nameOrFile, const PresetFolders& folders)
{
    const auto found = findPreset (nameOrFile, folders);
    return found.error.isEmpty() ? readPreset (found.file) : found;
}

juce::String describePresets (const PresetFolders& folders)
{
    const auto presets = folders.findPresets();

    if (presets.isEmpty())
        return "no presets in " + folders.user.getFullPathName() + " or " +
               folders.factory.getFullPathName() + "\n";

    int width = 0;
    for (const auto& file : presets)
        width = juce::jmax (width, preset::presetNameOf (file).length());

    juce::String lines;
    // Names are padded to the longest plus two spaces, so the second column lines up: with a
    // longest name of 12 characters it starts after 14.
    for (const auto& file : presets)
        lines << preset::presetNameOf (file).paddedRight (' ', width + 2)
              << (file.getParentDirectory() == folders.user ? "user" : "factory") << "\n";

    return lines;
}

juce::String loadPresetInto (juce::AudioPluginInstance& plugin, const PresetChoice& choice)
{
    const auto state = hostedStateFor (choice.tree);
    plugin.setStateInformation (state.getData(), (int) state.getSize());

    // setStateInformation returns nothing, so the name read back is the only sign of success.
    // Parameter values are not compared.
    if (pluginStateOf (plugin)[presetNameProperty] != choice.tree[presetNameProperty])
        return "cannot load preset " + choice.file.getFullPathName() + ": the plug-in did not take it";

    return {};
}
} // namespace kelvo::render
