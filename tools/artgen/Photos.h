#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The photographic images of the editor, rendered from procedural models: noise for
// the charcoal grain and the amber's inner structure, height fields for shape, and
// one light from the upper left. Every image depends only on its size and seed.
namespace artgen
{
enum class OrbStyle
{
    naturalAmber, // clouded natural amber on transparency: the lock button's face
    castOrange,   // glossy cast resin on black
    castHoney,    // paler honey-coloured resin on black
};

juce::Image renderPanelTexture (int width, int height, juce::uint32 seed = 0x4b454c56);
juce::Image renderOrb (int size, OrbStyle style, juce::uint32 seed = 0x414d4252);

enum class Glyph
{
    v,
    k,
    o
};

// The letter's outline in the unit square (the emblem images inset it by 2 %).
juce::Path glyphShape (Glyph);

// One carved-amber letter on transparency.
juce::Image renderAmberGlyph (int width, int height, Glyph glyph, juce::uint32 seed = 0x474c5950);

// Three carved-amber letters (V, K, O) side by side on black.
juce::Image renderGemstoneStrip (int glyphSize, juce::uint32 seed = 0x47454d53);

juce::MemoryBlock encodePng (const juce::Image&);

struct OutputFile
{
    juce::String name;
    juce::Image image;
};

// Everything the generator writes into resources/graphics, at full size.
std::vector<OutputFile> renderAllPhotos();
} // namespace artgen
