/*
 * Draws the panel's titles, frequency scale, dividers and captions at fixed design coordinates.
 * Titles and scale labels are paths filled in three passes: an offset edge, the face, then an
 * inner shadow, which has to come last because it darkens the face. Ticks and dividers pair dark
 * lines with light ones, and captions are ordinary text. Nothing is stored between calls, but the
 * context's colour may be left changed.
 */
#include "editor/PanelEngraving.h"

#include "controls/KelvoLookAndFeel.h"
#include "theme/Palette.h"
#include "theme/VectorArt.h"

#include <array>
#include <cmath>

namespace engraving
{
namespace
{
    using kelvo::theme::Title;

    // The screen limits where labels may sit, while the plot, 4 units further in on each side,
    // places the ticks.
    constexpr float screenLeft = 18.0f, screenWidth = 111.0f;
    constexpr float plotLeft = 22.0f, plotWidth = 103.0f;
    constexpr float scaleTop = 419.7f;

    struct Tick
    {
        float hz;
        const char* label; // null for the short ticks
    };

    constexpr std::array<Tick, 10> ticks{ { { 20.0f, "20 Hz" },
                                            { 50.0f, nullptr },
                                            { 100.0f, nullptr },
                                            { 200.0f, "200" },
                                            { 500.0f, nullptr },
                                            { 1000.0f, nullptr },
                                            { 2000.0f, "2k" },
                                            { 5000.0f, nullptr },
                                            { 10000.0f, nullptr },
                                            { 20000.0f, "20k" } } };

    void line (juce::Graphics& g, float x0, float y0, float x1, float y1, float thickness,
               juce::Colour colour)
    {
        g.setColour (colour);
        g.drawLine (x0, y0, x1, y1, thickness);
    }

    void drawTitle (juce::Graphics& g, const juce::Path& outline, juce::Colour top, juce::Colour bottom)
    {
        if (outline.isEmpty())
            return;

        // The gradient spans the outline's own height, so the title must already be at its final
        // place when it gets here.
        const auto bounds = outline.getBounds();
        fillMoved (g, outline, { 0.11f, 0.2f }, juce::Colours::white.withAlpha (0.13f));
        g.setGradientFill (
            juce::ColourGradient (top, 0.0f, bounds.getY(), bottom, 0.0f, bounds.getBottom(), false));
        g.fillPath (outline);
        innerShadow (g, outline, 2.0f, { 0.18f, 0.28f }, 0.5f);
    }

    juce::Path placed (const juce::Path& outline, juce::Point<float> anchor, juce::Point<float> target)
    {
        // The shift is target minus anchor: an anchor at (2, 10) and a target of (18.8, 183.2)
        // move the copy by (16.8, 173.2).
        auto moved = outline;
        moved.applyTransform (juce::AffineTransform::translation (target - anchor));
        return moved;
    }

    void drawTick (juce::Graphics& g, float x, float length)
    {
        // Labelled ticks of length 4.1 end at y 423.8, short ones of 2.45 at 422.15.
        const auto b = scaleTop + length;
        const auto light = juce::Colour (0xffc6d0d2);
        // A wide faint stroke under a narrow, nearly black one gives the groove a soft edge. The
        // light lines at its right and foot overlap the dark ones, so they are drawn after them.
        line (g, x, scaleTop, x, b, 1.65f, juce::Colours::black.withAlpha (0.38f));
        line (g, x - 0.15f, scaleTop, x - 0.15f, b, 0.85f, juce::Colours::black.withAlpha (0.92f));
        line (g, x + 0.55f, 420.1f, x + 0.55f, b + 0.25f, 0.5f, light.withAlpha (0.38f));
        line (g, x - 0.35f, b + 0.25f, x + 0.55f, b + 0.25f, 0.4f, light.withAlpha (0.25f));
    }

    void drawScaleLabel (juce::Graphics& g, const juce::Font& font, float baseline, const char* text, float x)
    {
        juce::GlyphArrangement glyphs;
        // The text is measured first because the glyphs are laid out from a left edge, while the
        // tick gives a centre.
        const auto left = labelLeft (x, font.getStringWidthFloat (text));
        glyphs.addLineOfText (font, text, left, baseline);
        juce::Path outline;
        glyphs.createPath (outline);

        fillMoved (g, outline, { 0.1f, 0.25f }, juce::Colours::black.withAlpha (0.12f));
        g.setColour (kelvo::palette::textSecondary.colour().withMultipliedBrightness (0.9f));
        g.fillPath (outline);
        innerShadow (g, outline, 1.0f, { 0.15f, 0.22f }, 0.52f);
    }
} // namespace

void fillMoved (juce::Graphics& g, const juce::Path& path, juce::Point<float> offset, juce::Colour colour)
{
    g.setColour (colour);
    g.fillPath (path, juce::AffineTransform::translation (offset));
}

void innerShadow (juce::Graphics& g, const juce::Path& path, float grow, juce::Point<float> offset,
                  float alpha)
{
    // The clip to the path must be undone on return, or all later drawing would be cut to this
    // shape.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (path);

    juce::Path shade;
    shade.addRectangle (path.getBounds().expanded (grow));
    shade.addPath (path, juce::AffineTransform::translation (offset));
    // With even-odd filling, points in both the box and the moved path count twice and stay clear.
    // Only the strip of the original that the moved copy uncovers turns dark; a positive offset
    // puts it along the upper and left edges.
    shade.setUsingNonZeroWinding (false);

    g.setColour (juce::Colours::black.withAlpha (alpha));
    g.fillPath (shade);
}

void drawSectionTitles (juce::Graphics& g)
{
    using kelvo::theme::titlePath;
    const auto steelTop = juce::Colour (0xff586167), steelBottom = juce::Colour (0xff737b80);

    // The anchor is the bottom left of the outline's bounds, not a font baseline, so a letter
    // reaching lower would lift the whole word.
    const auto& delay = titlePath (Title::delay);
    drawTitle (g, placed (delay, delay.getBounds().getBottomLeft(), { 18.8f, 183.2f }), steelTop,
               steelBottom);

    const auto& lock = titlePath (Title::lock);
    drawTitle (g, placed (lock, lock.getBounds().getBottomLeft(), { 282.6f, 182.9f }),
               juce::Colour (0xffa97222), juce::Colour (0xffcf933b));

    // This title is anchored at its left centre instead, at y 355.5, midway between the divider at
    // 342 and y 369.
    const auto& filter = titlePath (Title::filter);
    const auto filterBounds = filter.getBounds();
    drawTitle (g,
               placed (filter, { filterBounds.getX(), filterBounds.getCentreY() },
                       { 18.8f, (369.0f + 342.0f) / 2.0f }),
               steelTop, steelBottom);
}

// Equal frequency ratios take equal widths: 200 Hz is one of the three decades, so it lands at 22
// + 103 / 3, about 56.3. The frequency must be above 0, and nothing clamps values outside 20 Hz to
// 20 kHz to the plot.
float tickX (float hz) noexcept
{
    return plotLeft + std::log (hz / 20.0f) / std::log (1000.0f) * plotWidth;
}

// The right limit is applied last: a label 20 wide at x 125 would start at 115 but is moved to
// 109, ending at 129. Text wider than the screen's 111 therefore runs out on the left.
float labelLeft (float x, float textWidth) noexcept
{
    return juce::jmin (juce::jmax (x - textWidth / 2.0f, screenLeft), screenLeft + screenWidth - textWidth);
}

void drawFrequencyScale (juce::Graphics& g, const juce::Typeface::Ptr& monoRegular)
{
    const auto font = kelvo::LookAndFeel::fontOf (monoRegular, 7.5f);
    // The baseline uses the ascent of the 10-unit font although the labels are set at 7.5, so they
    // sit where a 10-unit line with its top at y 423 would.
    const auto baseline = 423.0f + kelvo::LookAndFeel::fontOf (monoRegular, 10.0f).getAscent();

    for (const auto& tick : ticks)
    {
        const auto x = tickX (tick.hz);
        drawTick (g, x, tick.label != nullptr ? 4.1f : 2.45f);

        if (tick.label != nullptr)
            drawScaleLabel (g, font, baseline, tick.label, x);
    }
}

void drawDividers (juce::Graphics& g)
{
    // Each groove is a dark line with a thinner light one 0.65 units below it or to its right.
    const auto dark = juce::Colours::black.withAlpha (0.62f), light = juce::Colours::white.withAlpha (0.1f);
    line (g, 18.8f, 342.0f, 476.2f, 342.0f, 0.65f, dark);
    line (g, 18.8f, 342.65f, 476.2f, 342.65f, 0.35f, light);
    line (g, 308.0f, 351.0f, 308.0f, 432.0f, 0.65f, dark);
    line (g, 308.65f, 351.0f, 308.65f, 432.0f, 0.35f, light);
}

void drawCaptions (juce::Graphics& g, const juce::Typeface::Ptr& monoRegular)
{
    g.setColour (kelvo::palette::textSecondary);
    g.setFont (kelvo::LookAndFeel::fontOf (monoRegular, 10.0f).withExtraKerningFactor (0.035f));

    // Each x is the left edge of a box 90 wide, not the text's centre: IN is centred on 307.4 + 45
    // = 352.4.
    for (const auto& [text, x] :
         { std::pair{ "IN", 307.4f }, std::pair{ "OUT", 418.4f }, std::pair{ "GAIN dB", 365.0f } })
        g.drawText (text, juce::Rectangle<float> (x, 423.0f, 90.0f, 10.0f), juce::Justification::centred,
                    false);
}
} // namespace engraving
