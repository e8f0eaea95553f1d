/*
 * Paints a glowing line, a button segment and a recessed well by stacking fills and strokes, so
 * the order of the drawing calls decides what stays visible. The glow restores the graphics state
 * when done, while the segment and the well leave their last colour set, so callers must choose
 * their own before drawing on.
 */
#include "controls/DrawingRoutines.h"

#include "theme/Palette.h"

#include <array>

namespace kelvo
{
namespace
{
    // The alpha field replaces the top byte of argb when the pass is drawn, and width is
    // multiplied by the caller's scale.
    struct GlowPass
    {
        float width;
        juce::uint32 argb;
        float alpha;
    };

    // Widest and faintest first, so that each pass lays a brighter, thinner core over the last.
    constexpr std::array<GlowPass, 6> glowPasses{ { { 5.2f, 0xffe9a13b, 0.045f },
                                                    { 3.5f, 0xffe9a13b, 0.095f },
                                                    { 2.1f, 0xffffb44e, 0.24f },
                                                    { 1.05f, 0xffffc977, 0.95f },
                                                    { 0.65f, 0xfffff8e9, 1.0f },
                                                    { 0.28f, 0xffffffff, 1.0f } } };

    // Each flag governs both the top and bottom corner of its side.
    juce::Path roundedRectangle (juce::Rectangle<float> r, float corner, bool roundLeft, bool roundRight)
    {
        juce::Path p;
        p.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), corner, corner, roundLeft,
                               roundRight, roundLeft, roundRight);
        return p;
    }
} // namespace

juce::PathStrokeType roundedStroke (float thickness)
{
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

void strokeGlow (juce::Graphics& g, const juce::Path& path, float intensity, float widthScale)
{
    if (intensity < 0.0f)
        return;

    // Intensity above 1 counts as 1, while zero intensity or a scale of zero or less draws
    // nothing.
    intensity = juce::jmin (intensity, 1.0f);
    if (intensity <= 0.0f || widthScale <= 0.0f)
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    for (const auto& pass : glowPasses)
    {
        // Intensity scales each pass's own alpha, keeping the balance between halo and core: at
        // 0.5 the third pass goes from 0.24 to 0.12.
        g.setColour (juce::Colour (pass.argb).withAlpha (pass.alpha).withMultipliedAlpha (intensity));
        g.strokePath (path, roundedStroke (pass.width * widthScale));
    }
}

void drawSegmentFace (juce::Graphics& g, juce::Rectangle<float> r, float cornerSize, bool roundLeft,
                      bool roundRight, bool pressed)
{
    // This fill covers the whole shape; the smaller face drawn over it leaves a 0.6 rim at top,
    // bottom and rounded sides.
    g.setColour (palette::screenBackground);
    g.fillPath (roundedRectangle (r, cornerSize, roundLeft, roundRight));

    const auto y1 = r.getY() + 0.6f;
    const auto hi = juce::jmax (r.getHeight() - 1.2f, 0.0f);
    auto innerX = r.getX();
    auto innerW = r.getWidth();
    // Only rounded sides are inset. Square sides run to the edge so that adjoining segments meet
    // without a rim between them. With only the left rounded, a width of 38 gives a face from 0.6,
    // 37.4 wide.
    if (roundLeft)
    {
        const auto inset = juce::jmin (0.6f, r.getWidth());
        innerX += inset;
        innerW -= inset;
    }
    // The limit uses the width left after the first inset: from 0.8, the left takes 0.6 and the
    // right only 0.2, ending at zero.
    if (roundRight)
        innerW -= juce::jmin (0.6f, innerW);

    const juce::Rectangle<float> inner (innerX, y1, innerW, hi);
    juce::ColourGradient face =
        pressed ? juce::ColourGradient::vertical (palette::segmentDeep, y1, palette::segmentDark, y1 + hi)
                : juce::ColourGradient::vertical (palette::knobGreyDark, y1, palette::panel, y1 + hi);
    // The middle stop belongs to the raised face only; a pressed one blends straight between its
    // two colours.
    if (!pressed)
        face.addColour (0.5, palette::segmentShade);

    g.setGradientFill (face);
    // Taking the inset off the radius, 4.8 to 4.2 for example, keeps the rim evenly thick around
    // the corners.
    g.fillPath (roundedRectangle (inner, cornerSize - 0.6f, roundLeft, roundRight));

    // The light and dark edge lines stop short by the corner size, so they do not stick out past
    // the curves.
    const auto lx1 = inner.getX() + (roundLeft ? cornerSize : 0.0f);
    const auto lx2 = inner.getRight() - (roundRight ? cornerSize : 0.0f);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.drawLine (lx1, y1 + 0.5f, lx2, y1 + 0.5f, 0.6f);
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.drawLine (lx1, y1 + hi - 0.5f, lx2, y1 + hi - 0.5f, 0.6f);

    // Square sides get a divider: dark on the right, faint light on the left. Two segments side by
    // side therefore show a dark line followed by a light one at their seam.
    if (!roundRight)
    {
        g.setColour (palette::segmentBlack);
        g.fillRect (juce::Rectangle<float> (r.getRight() - 1.0f, y1, 1.0f, hi));
    }
    if (!roundLeft)
    {
        g.setColour (juce::Colours::white.withAlpha (0.04f));
        g.fillRect (juce::Rectangle<float> (r.getX(), y1, 1.0f, hi));
    }
}

void drawRecessedWell (juce::Graphics& g, juce::Rectangle<float> r)
{
    // Half the shorter side makes the ends semicircles: a well of 40 by 10 gets a radius of 5.
    const auto c = juce::jmin (r.getWidth(), r.getHeight()) * 0.5f;
    g.setColour (juce::Colour (0xff101212));
    g.fillRoundedRectangle (r, c);

    juce::Path inner;
    inner.addRoundedRectangle (r.getX() + 0.4f, r.getY() + 0.4f, juce::jmax (r.getWidth() - 0.8f, 0.0f),
                               juce::jmax (r.getHeight() - 0.8f, 0.0f), c - 0.4f);
    g.setColour (juce::Colour (0xff191b1b));
    g.fillPath (inner);

    {
        // The inner shadow: the surround with the recess cut out, offset down and right, in four
        // ever softer layers.
        const juce::Graphics::ScopedSaveState saved (g);
        // Clipping keeps the shadow inside the recess. The scope ends before the lip is drawn,
        // since half of that stroke falls below the well's bottom edge.
        g.reduceClipRegion (inner);

        constexpr std::array<float, 4> alphas{ 0.15f, 0.1f, 0.06f, 0.035f };
        // Offsets run from 1.6 down to 0.4 as alpha rises from 0.035 to 0.15. All four layers
        // overlap near the upper edge, and only the faintest reaches furthest in.
        for (int i = 3; i >= 0; --i)
        {
            const auto d = (float) (i + 1) * 0.4f;
            juce::Path shadow;
            // The margin of 4 must exceed the largest offset, 1.6, or the shifted cut-out would
            // poke outside the rectangle and be filled there.
            shadow.addRectangle (r.expanded (4.0f));
            shadow.addPath (inner, juce::AffineTransform::translation (0.4f * d, d));
            // Even-odd filling makes the shifted shape a hole whichever way the two outlines wind.
            shadow.setUsingNonZeroWinding (false);
            g.setColour (juce::Colours::black.withAlpha (alphas[(size_t) i]));
            g.fillPath (shadow);
        }
    }

    juce::Path lip;
    // The lip is an open line along the bottom only, with both ends turning up into the corners.
    // For a well of 40 by 10 at the origin it starts at (1.5, 8.5), runs flat from 5 to 35 at y 10
    // and ends at (38.5, 8.5).
    lip.startNewSubPath (r.getX() + 0.3f * c, r.getBottom() - 0.3f * c);
    lip.quadraticTo (r.getX() + 0.4f * c, r.getBottom(), r.getX() + c, r.getBottom());
    lip.lineTo (r.getRight() - c, r.getBottom());
    lip.quadraticTo (r.getRight() - 0.4f * c, r.getBottom(), r.getRight() - 0.3f * c,
                     r.getBottom() - 0.3f * c);
    g.setColour (juce::Colours::white.withAlpha (0.11f));
    g.strokePath (lip, juce::PathStrokeType (0.35f));
}
} // namespace kelvo
