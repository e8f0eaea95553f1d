#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace kelvo::preset
{
inline constexpr const char* fileExtension = ".kelvopreset";

inline constexpr const char* enterNameMessage = "Enter a preset name.";
inline constexpr const char* folderMessage = "Could not open the preset folder.";
inline constexpr const char* writeMessage =
    "Could not save the preset. Check the folder and available disk space.";
inline constexpr const char* loadMessage = "Could not load this preset. The file is invalid or unreadable.";

// True when the text, without surrounding white space, is one complete decimal number
// (sign, digits with an optional fraction, optional exponent) whose value is a finite double.
bool isDecimalNumber (const juce::String& text);

// Checks every child of a preset tree before any of it is applied: a non-empty, unique "id"
// and a "value" that is a finite decimal number (text) or a finite number. A tree of another
// type fails.
bool isValidPresetTree (const juce::ValueTree& tree, const juce::Identifier& stateType);

// The number JUCE reads from a stored "value" (String::getDoubleValue on text: leading white
// space, then the longest number at the start, 0 where there is none), worked out without JUCE's
// reader, whose exponent overflows on long exponents. Empty where that number is not finite:
// "nan", "inf", "1e999" and their like.
std::optional<double> finiteValueOf (const juce::var& value);

// A host state's tree made safe to restore: the text of every child's "value" replaced by the
// number JUCE reads from it. False, with the tree partly converted, when one is not finite.
bool convertValuesToNumbers (juce::ValueTree& tree);

// Reads a preset file into the tree a load applies: the lock section switched off and the input
// gain present (0 dB where the file has none). An invalid tree when the file cannot be read or
// parsed or its root is not of the state type; the children are not validated here.
juce::ValueTree readPresetFile (const juce::File& file, const juce::Identifier& stateType);

// The name a preset is shown and saved under is its file name without the extension.
inline juce::String presetNameOf (const juce::File& file)
{
    return file.getFileNameWithoutExtension();
}

// The name trimmed and stripped of what file names cannot hold; empty when nothing usable is left.
juce::String cleanPresetName (const juce::String& name);

// The file a save of that name writes: never an existing one, numbered Name(2), Name(3), ...
juce::File findFreePresetFile (const juce::File& folder, const juce::String& cleanedName,
                               const juce::String& extension);

// Writes the document through a temporary file beside the target, so that a failed write
// leaves no partial preset behind.
bool writePresetFile (const juce::XmlElement& document, const juce::File& target);
} // namespace kelvo::preset
