/*
 * Sets a line of text at a wanted capital height and turns it into paths, whole or glyph by glyph,
 * and writes paths as compact SVG data. Both outline functions go through layOut, so the same
 * style and text give the same letter positions either way. The SVG writer stands apart from them
 * and takes a path from any source.
 */
#include "Outlines.h"

namespace artgen
{
namespace
{
    // Gives capital height as a share of font height: an H 70 units tall at height 100 gives 0.7,
    // so layOut reaches a cap height of 14 with a font height of 20. The typeface needs a visible
    // H, as layOut divides by the result.
    float capHeightAtUnitSize (const juce::Typeface::Ptr& typeface)
    {
        juce::Path h;
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (juce::Font (typeface).withHeight (100.0f), "H", 0.0f, 0.0f);
        glyphs.createPath (h);
        return h.getBounds().getHeight() / 100.0f;
    }

    juce::String number (float v, int decimals)
    {
        auto text = juce::String (v, decimals);

        // Zeros go before the point, in two passes: "10.0" becomes "10." and then "10". The test
        // for a point keeps the zeros of a whole number such as 100.
        if (text.containsChar ('.'))
            text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

        return text == "-0" ? juce::String ("0") : text;
    }

    juce::GlyphArrangement layOut (const TextStyle& style, const juce::String& text, float x, float baseline)
    {
        auto font =
            juce::Font (style.typeface).withHeight (style.capHeight / capHeightAtUnitSize (style.typeface));
        // The horizontal scale narrows the spacing too, so it is divided out first: tracking 0.1
        // at width 0.5 is set as 0.2.
        font.setExtraKerningFactor (style.tracking / style.widthScale);
        font.setHorizontalScale (style.widthScale);

        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, x, baseline);
        return glyphs;
    }
} // namespace

juce::Path textOutline (const TextStyle& style, const juce::String& text, float x, float baseline)
{
    juce::Path outline;
    layOut (style, text, x, baseline).createPath (outline);
    return outline;
}

juce::Array<juce::Path> glyphOutlines (const TextStyle& style, const juce::String& text, float x,
                                       float baseline)
{
    auto glyphs = layOut (style, text, x, baseline);
    juce::Array<juce::Path> outlines;

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        juce::Path outline;
        glyphs.getGlyph (i).createPath (outline);

        // Spaces have no outline and are dropped, so an index here need not match the character's
        // index in the text.
        if (!outline.isEmpty())
            outlines.add (outline);
    }

    return outlines;
}

juce::String svgPathData (const juce::Path& path, int decimals)
{
    juce::String data;
    const auto pt = [decimals] (float px, float py)
    { return number (px, decimals) + " " + number (py, decimals); };

    for (juce::Path::Iterator it (path); it.next();)
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                data << "M" << pt (it.x1, it.y1);
                break;
            case juce::Path::Iterator::lineTo:
                data << "L" << pt (it.x1, it.y1);
                break;
            case juce::Path::Iterator::quadraticTo:
                data << "Q" << pt (it.x1, it.y1) << " " << pt (it.x2, it.y2);
                break;
            case juce::Path::Iterator::cubicTo:
                data << "C" << pt (it.x1, it.y1) << " " << pt (it.x2, it.y2) << " " << pt (it.x3, it.y3);
                break;
            case juce::Path::Iterator::closePath:
                data << "Z";
                break;
        }
    }

    return data;
}
} // namespace artgen
