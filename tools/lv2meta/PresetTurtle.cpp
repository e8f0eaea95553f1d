/*
 * Turns named plug-in states into Turtle, once in full for presets.ttl and once as short manifest
 * entries that point to that file. Both outputs build a preset's URI and label through the same
 * helpers, because a host joins the two descriptions by that URI. Existing manifest text is cut
 * into blocks, filtered and joined again, so blocks that are not presets keep their order.
 */
#include "PresetTurtle.h"

namespace kelvo::lv2meta
{
namespace
{
    const juce::String pluginUri (JucePlugin_LV2URI);

    // "Dotted Eighth Ping-Pong" -> <plugin:preset-dotted-eighth-ping-pong>
    juce::String presetUri (const juce::String& name)
    {
        // Each character that is not a letter or digit becomes its own hyphen, so "A & B" gives
        // "a---b". Names have to differ in more than case or punctuation to get distinct URIs.
        juce::String slug;

        for (auto character : name.toLowerCase())
            slug << (juce::CharacterFunctions::isLetterOrDigit (character)
                         ? juce::String::charToString (character)
                         : "-");

        return "<" + pluginUri + ":preset-" + slug + ">";
    }

    juce::String quoted (const juce::String& text)
    {
        // Backslashes are escaped first; in the other order, the backslash added before a quote
        // would itself be doubled and the string would end early.
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
    }

    // Turtle takes statements separated by blank lines; the JUCE helper writes one block per resource.
    juce::StringArray blocksOf (const juce::String& turtle)
    {
        // fromTokens splits at single characters, so each blank line is first turned into a form
        // feed. Line endings are unified before that, or "\r\n\r\n" would not be seen as a blank
        // line.
        auto blocks =
            juce::StringArray::fromTokens (turtle.replace ("\r\n", "\n").replace ("\n\n", "\f"), "\f", {});
        blocks.trim();
        blocks.removeEmptyStrings();
        return blocks;
    }
} // namespace

juce::String presetsTurtle (const std::vector<Lv2Preset>& presets)
{
    juce::String turtle ("@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                         "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                         "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                         "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n");

    // The state is written in MemoryBlock's own base64 form, which starts with the byte count and
    // a dot, so its reader needs the matching JUCE decoder.
    for (const auto& preset : presets)
        turtle << "\n"
               << presetUri (preset.name) << "\n"
               << "\ta pset:Preset ;\n"
               << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
               << "\trdfs:label " << quoted (preset.name) << " ;\n"
               << "\tstate:state [\n"
               << "\t\t<" << pluginUri << ":StateString> " << quoted (preset.state.toBase64Encoding())
               << " ;\n"
               << "\t] .\n";

    return turtle;
}

juce::String manifestWithPresets (const juce::String& manifest, const std::vector<Lv2Preset>& presets)
{
    auto blocks = blocksOf (manifest);

    // The JUCE helper lists the processor's programs as presets; these presets take their place.
    for (int i = blocks.size(); --i >= 0;)
        if (blocks[i].contains ("a pset:Preset"))
            blocks.remove (i);

    // These blocks bring no @prefix lines, so the manifest must already declare lv2, pset and
    // rdfs.
    for (const auto& preset : presets)
        blocks.add (presetUri (preset.name) + "\n\ta pset:Preset ;\n\tlv2:appliesTo <" + pluginUri +
                    "> ;\n\trdfs:label " + quoted (preset.name) + " ;\n\trdfs:seeAlso <presets.ttl> .");

    return blocks.joinIntoString ("\n\n").trimEnd() + "\n";
}
} // namespace kelvo::lv2meta
