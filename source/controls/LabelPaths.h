#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The switches' and the lock button's captions are drawn as glyph outlines, so that a caption can
// be stroked with a glow before it is filled.
namespace kelvo
{
/** The text laid out in `font` on one line, fitted into `area` with `justification`, as one path. */
juce::Path labelPath (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                      juce::Justification justification);

/** The faint three-stroke halo behind a selected switch caption. */
void strokeLabelGlow (juce::Graphics& g, const juce::Path& label, juce::Colour glowColour);
} // namespace kelvo
