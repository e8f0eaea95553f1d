#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelvo
{
/** Width of a text in dot-matrix glyph units: 6 per character and 4 per space, less the
    trailing gap after the last one; never below 0. */
float matrixTextWidth (const juce::String& text);

/** Draws text in the screens' 5 × 7 dot-matrix font, one glyph unit being `scale` pixels: left- or
    right-aligned in the box and centred on its height, optionally with a soft glow, clipped to the
    box grown by 2 pixels. Characters the font lacks draw as a question mark. */
void drawMatrixText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
                     juce::Colour colour, bool glow, bool alignRight, float scale);
} // namespace kelvo
