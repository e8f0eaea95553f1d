/*
 * Builds up a display screen from translucent gradients laid over a plain face. The functions
 * share no state beyond constant colours; each draws over what the graphics context already holds,
 * so the caller's order decides the result. Where a gradient or rectangle would spill past the
 * rounded corners, a clip is set and restored when the function returns.
 */
#include "editor/ScreenPainters.h"

#include "theme/Palette.h"

#include <algorithm>
#include <tuple>

namespace kelvo
{
namespace
{
    juce::Path roundedRectangle (juce::Rectangle<float> area, float corner)
    {
        juce::Path path;
        path.addRoundedRectangle (area, corner);
        return path;
    }

    // The gradient runs straight down because both points share the same x; beyond its ends JUCE
    // continues the end colours.
    juce::ColourGradient vertical (juce::Colour top, float topY, juce::Colour bottom, float bottomY, float x)
    {
        return { top, x, topY, bottom, x, bottomY, false };
    }

    juce::ColourGradient horizontal (juce::Colour from, float fromX, juce::Colour to, float toX, float y)
    {
        return { from, fromX, y, to, toX, y, false };
    }

    const auto black = juce::Colours::black;
    const auto white = juce::Colours::white;
} // namespace

void drawScreenBackground (juce::Graphics& g, juce::Rectangle<float> bounds, float corner)
{
    const auto face = roundedRectangle (bounds, corner);
    g.setColour (palette::screenBackground);
    g.fillPath (face);

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (face);
    // The shade fades from 30% black to nothing over the top 12 units, whatever the screen's
    // height.
    g.setGradientFill (vertical (black.withAlpha (0.3f), bounds.getY(), black.withAlpha (0.0f),
                                 bounds.getY() + 12.0f, bounds.getX()));
    g.fillRect (bounds.withHeight (12.0f));
}

void drawScreenGlass (juce::Graphics& g, juce::Rectangle<float> bounds, float corner)
{
    const auto [x, y, w, h] =
        std::tuple (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
    const auto face = roundedRectangle (bounds, corner);

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (face);

    g.setGradientFill (vertical (white.withAlpha (0.05f), y, white.withAlpha (0.0f), y + 0.45f * h, x));
    g.fillRect (bounds.withHeight (0.45f * h));

    // A slanted reflection: on a screen 200 wide its right edge runs from 84 at the top to 44 at
    // the bottom.
    juce::Path sheen;
    sheen.startNewSubPath (x, y);
    sheen.lineTo (x + 0.42f * w, y);
    sheen.lineTo (x + 0.22f * w, y + h);
    sheen.lineTo (x, y + h);
    sheen.closeSubPath();
    g.setGradientFill (
        { white.withAlpha (0.045f), x, y, white.withAlpha (0.0f), x + 0.42f * w, y + h, false });
    g.fillPath (sheen);

    g.setColour (black.withAlpha (0.05f));
    // One line of 1 unit in every 3: a height of 10 gets lines at 2, 5 and 8.
    for (auto lineY = y + 2.0f; lineY < y + h; lineY += 3.0f)
        g.fillRect (x, lineY, w, 1.0f);

    // The radius is half the diagonal, so full strength falls on the corners, and the inner 72%
    // stays clear. On an 80 by 60 screen the radius is 50 and darkening starts at 36: the middles
    // of the left and right edges, 40 away, are slightly darkened, while those of the top and
    // bottom, 30 away, are not.
    juce::ColourGradient vignette (black.withAlpha (0.0f), bounds.getCentre(), black.withAlpha (0.2f),
                                   bounds.getTopLeft(), true);
    vignette.addColour (0.72, black.withAlpha (0.0f));
    g.setGradientFill (vignette);
    g.fillPath (face);
}

void drawScreenShadow (juce::Graphics& g, juce::Rectangle<float> bounds, float corner, float depth)
{
    const auto [x, y, w, h] =
        std::tuple (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
    const auto d = depth;

    const juce::Graphics::ScopedSaveState saved (g);
    // The slight inset keeps the shadow off the outermost edge, where the border is drawn.
    g.reduceClipRegion (roundedRectangle (bounds.reduced (0.6f), corner - 0.4f));

    // Depth scales the distances, not the opacity: 1 gives a top shadow 8 high and side shadows 4
    // wide, 2 gives 16 and 8. The two extra stops make it fall off quickly at first and then
    // slowly.
    auto top = vertical (black.withAlpha (0.9f), y + 0.8f * d, black.withAlpha (0.0f), y + 8.0f * d, x);
    top.addColour (0.18, black.withAlpha (0.72f));
    top.addColour (0.55, black.withAlpha (0.24f));
    g.setGradientFill (top);
    g.fillRect (x, y, w, 8.0f * d);

    g.setGradientFill (
        horizontal (black.withAlpha (0.48f), x + 0.7f * d, black.withAlpha (0.0f), x + 4.0f * d, y));
    g.fillRect (x, y, 4.0f * d, h);

    // The mirror image of the left side: the gradient starts near the right edge and runs
    // leftwards. The bottom edge gets no shadow.
    g.setGradientFill (
        horizontal (black.withAlpha (0.4f), x + w - 0.7f * d, black.withAlpha (0.0f), x + w - 4.0f * d, y));
    g.fillRect (x + w - 4.0f * d, y, 4.0f * d, h);
}

void drawScreenBorder (juce::Graphics& g, juce::Rectangle<float> bounds, float corner, juce::Colour colour)
{
    const auto rim = bounds.reduced (0.5f);
    // The lower limit keeps the radius positive for square corners, since the lip gradient below
    // takes its length from it.
    const auto r = std::max (corner - 0.2f, 0.1f);
    const auto path = roundedRectangle (rim, r);

    auto edge =
        vertical (colour.withAlpha (0.35f), rim.getY(), black.withAlpha (0.88f), rim.getBottom(), rim.getX());
    // Repeating the start colour at 0.35 holds the tint constant over the top third or so before
    // it fades towards black.
    edge.addColour (0.35, colour.withAlpha (0.35f));
    g.setGradientFill (edge);
    g.strokePath (path, juce::PathStrokeType (1.0f));

    // Strokes the whole outline, but the gradient is transparent above the last 0.85 * r, so light
    // shows only along the bottom. With a radius of 10 it begins 8.5 above the lower edge.
    const auto lip = [&] (float thickness, float strength)
    {
        auto light = vertical (white.withAlpha (0.0f), rim.getBottom() - 0.85f * r,
                               white.withAlpha (strength), rim.getBottom(), rim.getCentreX());
        light.addColour (0.35, white.withAlpha (0.12f * strength));
        light.addColour (0.7, white.withAlpha (0.55f * strength));
        g.setGradientFill (light);
        g.strokePath (path, juce::PathStrokeType (thickness));
    };
    // A wide faint stroke, then a narrow brighter one over it, gives the light a soft edge.
    lip (1.8f, 0.045f);
    lip (0.75f, 0.17f);
}
} // namespace kelvo
