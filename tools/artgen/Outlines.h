#pragma once

#include <juce_graphics/juce_graphics.h>

// Letter outlines for the vector artwork: text set in one of the embedded typefaces,
// turned into paths and written as SVG path data.
namespace artgen
{
struct TextStyle
{
    juce::Typeface::Ptr typeface;
    float capHeight = 10.0f; // height of a capital H, in output units
    float tracking = 0.0f;   // extra space between letters, as a fraction of the font height
    float widthScale = 1.0f; // horizontal scale of the glyphs (below 1: condensed)
};

// The outline of one line of text whose baseline starts at (x, baseline).
juce::Path textOutline (const TextStyle&, const juce::String& text, float x, float baseline);

// The same line as separate outlines, one per visible glyph, in reading order.
juce::Array<juce::Path> glyphOutlines (const TextStyle&, const juce::String& text, float x, float baseline);

// SVG path data ("M... L... Q... C... Z") with the given number of decimals.
juce::String svgPathData (const juce::Path&, int decimals = 3);
} // namespace artgen
