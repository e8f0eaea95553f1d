#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Vector artwork kept in the code as SVG text: the engraved section titles, the
// product wordmark, the two lettering paths of the logo, and the icon outlines taken
// from the embedded icon drawings.
namespace kelvo::theme
{
enum class Title
{
    delay,
    lock,
    filter
};

// SVG documents (view box 0 0 200 60, white paths) of the titles and the wordmark.
juce::String titleSvg (Title);
juce::String wordmarkSvg();

// Parsed once per process on first use and kept until the module unloads.
// An empty path if the text could not be read.
const juce::Path& titlePath (Title);
const juce::Path& wordmarkPath();

enum class Lettering
{
    a, // the divider that follows the wordmark in the logo
    b, // the line of small lettering after it
};

// SVG documents with one white path each and no view box.
juce::String letteringSvg (Lettering);

// Parsed on every call (the logo is built once per editor); empty when unreadable.
juce::Path letteringPath (Lettering);

enum class Icon
{
    undo,
    save
};

// Outline of the icon drawing as one path, cached for the process; empty when the
// embedded drawing cannot be read.
const juce::Path& iconPath (Icon);
} // namespace kelvo::theme
