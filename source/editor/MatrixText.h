#pragma once

#include "editor/PixelGrid.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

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

/** Dot-matrix texts rendered once at a physical pixel scale as masks that draw in any opaque
    colour, so that a paint blits a few small images instead of filling hundreds of dots. */
class MatrixTextSprites
{
public:
    /** One text as drawMatrixText takes it, less the colour. */
    struct Text
    {
        juce::String text;
        juce::Rectangle<float> box;
        bool glow = false;
        bool alignRight = false;
        float scale = 1.0f;

        bool operator== (const Text&) const = default;
    };

    /** Renders these texts for the grid, replacing what was held. */
    void prepare (const std::vector<Text>& texts, const PixelGrid& grid);

    /** Draws the text in an opaque colour: from its sprite when one was rendered for it on the
        grid the graphics paints on, else as paths. */
    void draw (juce::Graphics& g, const PixelGrid& paintGrid, const Text& text, juce::Colour colour) const;

private:
    struct Sprite
    {
        Text text;
        juce::Rectangle<int> area;
        juce::Image mask;
    };

    std::vector<Sprite> sprites;
    PixelGrid grid;
};
} // namespace kelvo
