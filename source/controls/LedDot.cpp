/*
 * Draws an LED from the outside in: the recessed socket, then the halo, then the bright core over
 * it. The socket is drawn at any brightness, while halo and core fade with it and are skipped near
 * zero. Sizes follow from the socket's radius, and the graphics state is restored at the end.
 */
#include "controls/LedDot.h"

namespace kelvo
{
namespace
{
    juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
    {
        // Callers subtract fixed insets from the radius, so a tiny LED could go negative; it
        // becomes an empty circle instead.
        const auto r = juce::jmax (radius, 0.0f);
        return { centre.x - r, centre.y - r, 2.0f * r, 2.0f * r };
    }

    void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to,
                    juce::Colour colour, float thickness)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        g.setColour (colour);
        g.strokePath (arc, juce::PathStrokeType (thickness));
    }

    void fillRadial (juce::Graphics& g, juce::Point<float> centre, float radius,
                     juce::ColourGradient gradient)
    {
        g.setGradientFill (gradient);
        g.fillEllipse (circle (centre, radius));
    }

    struct CoreColours
    {
        juce::Colour hot, middle;
    };

    // The LED amber has hand-picked hot and middle tones; any other colour is whitened towards them.
    CoreColours coreColoursFor (juce::Colour colour, bool largeGlow)
    {
        // The comparison is exact, alpha included, so an amber that differs in one bit takes the
        // general path below.
        if (colour.getARGB() == 0xffffad36)
            return largeGlow ? CoreColours{ juce::Colour (0xfffffbea), juce::Colour (0xfffff2c2) }
                             : CoreColours{ juce::Colour (0xffffedba), juce::Colour (0xffffd77d) };

        return { colour.interpolatedWith (juce::Colours::white, 0.84f),
                 colour.interpolatedWith (juce::Colours::white, 0.48f) };
    }

    void drawSocket (juce::Graphics& g, juce::Point<float> c, float a)
    {
        g.setColour (juce::Colours::black.withAlpha (0.3f));
        g.fillEllipse (circle (c, a + 0.18f));

        g.setGradientFill ({ juce::Colours::black.withAlpha (0.28f), c.x, c.y - a,
                             juce::Colours::black.withAlpha (0.08f), c.x, c.y + a, false });
        g.fillEllipse (circle (c, a - 0.18f));

        // Angles run clockwise from straight up: the light arc covers about 103 to 257 degrees,
        // the lower rim, and the dark one 77 degrees to either side of the top.
        strokeArc (g, c, a, 1.8f, 4.48f, juce::Colour (0xffc8ccd0).withAlpha (0.12f), 0.24f);
        strokeArc (g, c, a - 0.2f, -1.35f, 1.35f, juce::Colours::black.withAlpha (0.4f), 0.36f);
    }

    void drawGlow (juce::Graphics& g, juce::Point<float> c, float a, float h, bool largeGlow,
                   juce::Colour colour)
    {
        // The gradient reaches zero alpha exactly at the edge of the filled circle, so the halo
        // has no visible border; radius 3.6 gives a reach of 7.56.
        const auto reach = (largeGlow ? 3.6f : 2.1f) * a;
        juce::ColourGradient glow (colour.withAlpha ((largeGlow ? 0.42f : 0.18f) * h), c,
                                   colour.withAlpha (0.0f), c.translated (reach, 0.0f), true);
        glow.addColour (0.48, colour.withAlpha ((largeGlow ? 0.1f : 0.045f) * h));
        fillRadial (g, c, reach, glow);
    }

    void drawCore (juce::Graphics& g, juce::Point<float> c, float a, float h, bool largeGlow,
                   juce::Colour colour)
    {
        const auto coreRadius = a - (largeGlow ? 0.18f : 0.38f);
        // An LED no larger than the inset has no room for a core.
        if (coreRadius <= 0.0f)
            return;

        const auto [hot, middle] = coreColoursFor (colour, largeGlow);
        juce::ColourGradient core (hot.withAlpha (h), c, colour.withAlpha (0.76f * h),
                                   c.translated (coreRadius, 0.0f), true);
        // Near-white in the middle, the colour itself only towards the rim, which makes the core
        // look overexposed.
        core.addColour (largeGlow ? 0.65 : 0.5, middle.withAlpha (h));
        core.addColour (0.86, colour.withAlpha (0.95f * h));
        fillRadial (g, c, coreRadius, core);
    }
} // namespace

void drawLedDot (juce::Graphics& g, juce::Point<float> centre, float radius, float brightness, bool largeGlow,
                 juce::Colour colour)
{
    // Written as a negation so that a NaN radius is turned away too.
    if (!(radius > 0.0f))
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    const auto h = juce::jlimit (0.0f, 1.0f, brightness);

    drawSocket (g, centre, radius);

    if (h > 0.001f)
    {
        drawGlow (g, centre, radius, h, largeGlow, colour);
        drawCore (g, centre, radius, h, largeGlow, colour);
    }
}
} // namespace kelvo
