/*
 * Turns a caption into glyph outlines and strokes a halo along them.
 */
#include "controls/LabelPaths.h"

#include "controls/DrawingRoutines.h"

namespace kelvo
{
juce::Path labelPath (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                      juce::Justification justification)
{
    juce::GlyphArrangement glyphs;
    // The last argument allows a single line, so long text is squeezed or shortened instead of
    // wrapped.
    glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          justification, 1);
    juce::Path path;
    glyphs.createPath (path);
    return path;
}

void strokeLabelGlow (juce::Graphics& g, const juce::Path& label, juce::Colour glowColour)
{
    struct Pass
    {
        float width, alpha;
    };

    // Widest and faintest first: the passes overlap near the outline, adding up to about 22%
    // opacity there.
    for (const auto pass : { Pass{ 1.6f, 0.03f }, Pass{ 0.85f, 0.07f }, Pass{ 0.4f, 0.14f } })
    {
        g.setColour (glowColour.withAlpha (pass.alpha));
        g.strokePath (label, roundedStroke (pass.width));
    }
}
} // namespace kelvo
