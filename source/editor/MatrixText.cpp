/*
 * Draws short texts as dot-matrix characters, five columns by seven rows, with an optional glow.
 * Row bit masks are turned into paths once, and drawMatrixText places those per character and
 * fills them in up to three layers. MatrixTextSprites renders given texts beforehand as white
 * masks on one pixel grid and tints them when drawing. prepare has to run for the grid in use
 * first; where no mask fits, draw paints the vectors instead.
 */
#include "editor/MatrixText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace kelvo
{
namespace
{
    using GlyphRows = std::array<uint8_t, 7>;

    constexpr GlyphRows unknownGlyph{ 0x0e, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04 };

    // Rows top to bottom; the value 16 is the leftmost of the five columns.
    constexpr GlyphRows rowsOf (juce::juce_wchar c)
    {
        // Only the listed characters have a shape. There are no lower-case letters, so a 'k' gets
        // unknownGlyph even though 'K' is listed.
        switch (c)
        {
            case ' ':
                return { 0, 0, 0, 0, 0, 0, 0 };
            case '/':
                return { 0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10 };
            case '0':
                return { 0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e };
            case '1':
                return { 0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e };
            case '2':
                return { 0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f };
            case '3':
                return { 0x1e, 0x01, 0x01, 0x0e, 0x01, 0x01, 0x1e };
            case '4':
                return { 0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02 };
            case '5':
                return { 0x1f, 0x10, 0x10, 0x1e, 0x01, 0x01, 0x1e };
            case '6':
                return { 0x0e, 0x10, 0x10, 0x1e, 0x11, 0x11, 0x0e };
            case '7':
                return { 0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08 };
            case '8':
                return { 0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e };
            case '9':
                return { 0x0e, 0x11, 0x11, 0x0f, 0x01, 0x01, 0x0e };
            case 'C':
                return { 0x0e, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0e };
            case 'D':
                return { 0x1e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1e };
            case 'E':
                return { 0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x1f };
            case 'I':
                return { 0x0e, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0e };
            case 'K':
                return { 0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11 };
            case 'L':
                return { 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1f };
            case 'O':
                return { 0x0e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e };
            case 'T':
                return { 0x1f, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04 };
            case 'V':
                return { 0x11, 0x11, 0x11, 0x11, 0x11, 0x0a, 0x04 };
            default:
                return unknownGlyph;
        }
    }

    constexpr int numGlyphs = 128;
    constexpr float spaceAdvance = 4.0f, glyphAdvance = 6.0f;

    // The glyph's dots, each grown by `grow` on every side with its corner rounded to match: the
    // region a stroke 2 × grow wide around the dots covers, where the dots are filled over it. A
    // stroke scales with its path, so these serve every text size, and filling them costs a small
    // part of stroking the dots.
    juce::Path glyphPath (const GlyphRows& rows, float grow = 0.0f)
    {
        // Each dot sits 0.07 inside its unit cell, so ungrown neighbours stay 0.14 apart. Grown by
        // 0.275 a dot is 1.41 wide and overlaps the next one; the path's non-zero winding fills
        // such overlaps rather than cutting holes.
        juce::Path path;
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column)
                if ((rows[(size_t) row] & (0x10 >> column)) != 0)
                    path.addRoundedRectangle ((float) column + 0.07f - grow, (float) row + 0.07f - grow,
                                              0.86f + 2.0f * grow, 0.86f + 2.0f * grow, 0.12f + grow);
        return path;
    }

    struct Glyph
    {
        juce::Path dots, wideGlow, narrowGlow;
    };

    // Built on first use and kept for the process's lifetime.
    const std::array<Glyph, numGlyphs>& glyphs()
    {
        static const auto built = []
        {
            std::array<Glyph, numGlyphs> all;
            for (int c = 0; c < numGlyphs; ++c)
            {
                const auto rows = rowsOf ((juce::juce_wchar) c);
                all[(size_t) c] = { glyphPath (rows), glyphPath (rows, 0.75f), glyphPath (rows, 0.275f) };
            }
            return all;
        }();
        return built;
    }

    const Glyph& glyphFor (juce::juce_wchar c)
    {
        // The unsigned comparison also sends negative values of a signed wide character to '?',
        // which has no case in rowsOf and so shows unknownGlyph. U+00E9 is 233 and goes the same
        // way.
        return glyphs()[(size_t) ((juce::uint32) c < (juce::uint32) numGlyphs ? c : '?')];
    }

    float advanceOf (juce::juce_wchar c)
    {
        return c == ' ' ? spaceAdvance : glyphAdvance;
    }
} // namespace

float matrixTextWidth (const juce::String& text)
{
    // Starts at -1 because the last character needs no gap after it: two digits give -1 + 6 + 6 =
    // 11 columns. Empty text would end at -1, hence the clamp to 0.
    auto width = -1.0f;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        width += advanceOf (p.getAndAdvance());
    return std::max (0.0f, width);
}

void drawMatrixText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
                     juce::Colour colour, bool glow, bool alignRight, float scale)
{
    const auto width = matrixTextWidth (text);
    if (width <= 0.0f || scale <= 0.0f)
        return;

    const auto x0 = alignRight ? box.getRight() - width * scale : box.getX();
    // Half of the seven rows is 3.5. Rounding puts the top row on a whole coordinate: a centre of
    // 20 at scale 1 gives 16.5 and then 17.
    const auto y0 = std::round (box.getCentreY() - 3.5f * scale);

    // One path per layer holds the whole text: the wide glows of adjacent characters can overlap,
    // and filling them separately would show a denser strip between them.
    juce::Path dots, wideGlow, narrowGlow;
    auto advance = 0.0f;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        const auto& glyph = glyphFor (c);
        const auto place = juce::AffineTransform::scale (scale).translated (x0 + advance * scale, y0);
        dots.addPath (glyph.dots, place);
        if (glow)
        {
            wideGlow.addPath (glyph.wideGlow, place);
            narrowGlow.addPath (glyph.narrowGlow, place);
        }
        advance += advanceOf (c);
    }

    const juce::Graphics::ScopedSaveState saved (g);
    // Cuts off text that runs past the box as well as glow further than about 2 units outside it.
    // ScopedSaveState undoes this for the caller.
    g.reduceClipRegion (box.expanded (2.0f).getSmallestIntegerContainer());

    // The layers stack from widest to narrowest. Where both glows lie without a dot, an opaque
    // colour ends at 1 - 0.935 × 0.88 = 0.177 alpha.
    if (glow)
    {
        g.setColour (colour.withMultipliedAlpha (0.065f));
        g.fillPath (wideGlow);
        g.setColour (colour.withMultipliedAlpha (0.12f));
        g.fillPath (narrowGlow);
    }
    g.setColour (colour);
    g.fillPath (dots);
}

namespace
{
    // The pixels drawMatrixText may touch: its clip.
    juce::Rectangle<int> spriteArea (juce::Rectangle<float> box)
    {
        // Must stay the same as the clip in drawMatrixText; a smaller area would trim the mask's
        // glow.
        return box.expanded (2.0f).getSmallestIntegerContainer();
    }
} // namespace

void MatrixTextSprites::prepare (const std::vector<Text>& texts, const PixelGrid& gridToUse)
{
    // Clearing first means an invalid grid leaves no sprites, so draw falls back to vectors.
    sprites.clear();
    grid = gridToUse;
    if (!grid.isValid())
        return;

    for (const auto& text : texts)
    {
        const auto area = spriteArea (text.box);
        auto mask = grid.render (area, juce::Image::SingleChannel,
                                 [&text] (juce::Graphics& g) {
                                     drawMatrixText (g, text.text, text.box, juce::Colours::white, text.glow,
                                                     text.alignRight, text.scale);
                                 });
        sprites.push_back ({ text, area, std::move (mask) });
    }
}

// A text that equals none of the prepared ones is drawn as vectors. So is a translucent colour: at
// half alpha a dot inside both glows reaches 1 - 0.9675 × 0.94 × 0.5 = 0.545 when painted in
// layers, where tinting the mask would give 0.5.
void MatrixTextSprites::draw (juce::Graphics& g, const PixelGrid& paintGrid, const Text& text,
                              juce::Colour colour) const
{
    // One colour over itself in three layers of alpha a, b, c gives that colour at the alpha the
    // white mask holds, 1 - (1 - a)(1 - b)(1 - c), as long as the colour is opaque.
    if (grid.matches (paintGrid) && colour.isOpaque())
        for (const auto& sprite : sprites)
            if (sprite.text == text)
            {
                g.setColour (colour);
                grid.draw (g, sprite.mask, sprite.area, true);
                return;
            }

    drawMatrixText (g, text.text, text.box, colour, text.glow, text.alignRight, text.scale);
}
} // namespace kelvo
