/*
 * Paints a rotary slider in two layers: the pre-rendered knob frame nearest to the slider's angle,
 * then a glowing arc that shows the value. The constructor takes a share of the process-wide frame
 * bank and has the shadow images rendered, so that costly work precedes painting. Each paint
 * derives centre, radius and angle from its arguments and changes no member.
 */
#include "controls/GraphiteKnobLookAndFeel.h"

#include "controls/DrawingRoutines.h"
#include "theme/Palette.h"

#include <array>
#include <cmath>

namespace skin
{
namespace
{
    void strokeAccentArc (juce::Graphics& g, const juce::Path& arc, juce::Colour accent)
    {
        struct Pass
        {
            float width;
            juce::Colour colour;
        };

        // Widest and faintest first: each narrower pass is painted over the middle of the one
        // before, so the reverse order would bury the white core.
        const std::array<Pass, 6> passes{
            { { 5.2f, accent.withAlpha (0.045f) },
              { 3.5f, accent.withAlpha (0.095f) },
              { 2.1f, accent.interpolatedWith (juce::Colours::white, 0.18f).withAlpha (0.24f) },
              { 1.05f, accent.withAlpha (0.95f) },
              { 0.65f, accent.interpolatedWith (juce::Colours::white, 0.8f) },
              { 0.28f, juce::Colours::white } }
        };

        const juce::Graphics::ScopedSaveState saved (g);
        for (const auto& pass : passes)
        {
            g.setColour (pass.colour);
            g.strokePath (arc, kelvo::roundedStroke (pass.width));
        }
    }
} // namespace

GraphiteKnobLookAndFeel::GraphiteKnobLookAndFeel (juce::Colour accent)
    : accentColour (accent)
    , frameBank (varevid::knob::getKnobFrameBank())
{
    // Render the shadows now rather than in the editor's first paint.
    juce::ignoreUnused (varevid::knob::getKnobShadowImage (false));
}

void GraphiteKnobLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                float sliderPos, float startAngle, float endAngle,
                                                juce::Slider& slider)
{
    const auto w = (float) juce::jmax (width - 6, 0), h = (float) juce::jmax (height - 6, 0);
    const auto r0 = juce::jmin (w, h) * 0.5f;
    const auto cx = (float) x + 3.0f + w / 2.0f, cy = (float) y + 3.0f + h / 2.0f;

    // The frames show the knob body at 1 / 1.29 of their width, leaving room around it.
    const auto side = juce::jmax (r0 - 0.8f, 1.0f) * 2.0f * 1.29f;
    // For a 60 x 60 slider at the origin r0 is 27 and side is 26.2 x 2 x 1.29 = 67.6, so the
    // frame's margin reaches about 3.8 pixels past the bounds.
    const juce::Rectangle<float> destination (cx - side / 2.0f, cy - side / 2.0f, side, side);
    const auto angle = startAngle + sliderPos * (endAngle - startAngle);

    if (frameBank != nullptr)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        // Images are drawn at the context's current opacity, which an earlier translucent colour
        // may have lowered.
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (frameBank->frameForAngle (angle), destination, juce::RectanglePlacement::stretchToFit);
    }

    const auto centreZero = (bool) slider.getProperties().getWithDefault ("vantrelCentreZero", false);
    const auto amount = centreZero ? std::abs (sliderPos - 0.5f) : sliderPos;
    // The negated test also stops a NaN position, which fails every comparison.
    if (!(amount > 1.0e-4f))
        return;

    const auto origin = centreZero ? startAngle + 0.5f * (endAngle - startAngle) : startAngle;
    const auto radius = r0 - 1.2f;
    juce::Path arc;
    // A centre-zero slider below 0.5 has its angle before the origin, so the two are put in
    // ascending order.
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, juce::jmin (angle, origin), juce::jmax (angle, origin),
                       true);

    if (accentColour == juce::Colour (kelvo::palette::accent))
        kelvo::strokeGlow (g, arc, 1.0f, 1.0f);
    else
        strokeAccentArc (g, arc, accentColour);
}
} // namespace skin
