/*
 * Paints the panel from back to front and caches the picture for a physical scale. The cache calls
 * render to make its layer, and both setters clear it so that a picture with the old texture or
 * knobs is not drawn again.
 */
#include "editor/PanelBackground.h"

#include "controls/NaturalAmberLockButton.h"
#include "editor/PanelEngraving.h"
#include "theme/Palette.h"

namespace
{
constexpr float panelCorner = 8.0f;

void fillPanel (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    using namespace kelvo::palette;
    juce::ColourGradient gradient (panelTop, 0.0f, bounds.getY(), panelBottom, 0.0f, bounds.getBottom(),
                                   false);
    gradient.addColour (0.45, panelMiddle);
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (bounds, panelCorner);
}

} // namespace

// The cache's callback captures this, which ties it to the address of this object.
PanelBackground::PanelBackground (juce::Typeface::Ptr monoRegular)
    : typeface (std::move (monoRegular))
    , cache (panelBounds.toFloat(), [this] (juce::Graphics& g) { render (g); })
{
}

void PanelBackground::setTexture (juce::Image panelTexture)
{
    texture = std::move (panelTexture);
    cache.clear();
}

void PanelBackground::setKnobs (std::vector<KnobShadows::Spot> spots)
{
    knobShadows.setKnobs (std::move (spots));
    cache.clear();
}

void PanelBackground::prepare (float physicalScale)
{
    if (cache.holds (physicalScale))
        return;

    // The shadows come first because rendering the cached layer draws them, and they should be
    // ready at the same scale by then.
    knobShadows.prepare (physicalScale);
    cache.prepare (physicalScale);
}

void PanelBackground::render (juce::Graphics& g) const
{
    const auto bounds = panelBounds.toFloat();
    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    fillPanel (g, bounds);

    if (texture.isValid())
    {
        // The rounded clip ends with this block, so the ring, shadows and lettering that follow
        // are not cut by it.
        const juce::Graphics::ScopedSaveState clipped (g);
        juce::Path panel;
        panel.addRoundedRectangle (bounds, panelCorner);
        g.reduceClipRegion (panel);
        g.drawImage (texture, bounds, juce::RectanglePlacement::stretchToFit);
    }

    skin::NaturalAmberLockButton::drawBevelRing (g, layout::lockButton.toFloat().getCentre(), 1.0f);

    // Shadows go down before the engraving, so that titles and captions close to a knob stay on
    // top.
    knobShadows.draw (g);

    engraving::drawSectionTitles (g);
    engraving::drawFrequencyScale (g, typeface);
    engraving::drawDividers (g);
    engraving::drawCaptions (g, typeface);
}
