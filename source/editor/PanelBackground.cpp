#include "editor/PanelBackground.h"

#include "editor/PanelEngraving.h"
#include "theme/Palette.h"

namespace
{
const juce::Point<float> lockButtonCentre{ 334.0f, 246.0f };
constexpr float bevelRingOuterRadius = 68.0f;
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

void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> target)
{
    g.drawImage (image, target, juce::RectanglePlacement::stretchToFit);
}
} // namespace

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

void PanelBackground::setBevelRing (juce::Image ring)
{
    bevelRing = std::move (ring);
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
        const juce::Graphics::ScopedSaveState clipped (g);
        juce::Path panel;
        panel.addRoundedRectangle (bounds, panelCorner);
        g.reduceClipRegion (panel);
        drawStretched (g, texture, bounds);
    }

    if (bevelRing.isValid())
        drawStretched (g, bevelRing,
                       juce::Rectangle<float> (2.0f * bevelRingOuterRadius, 2.0f * bevelRingOuterRadius)
                           .withCentre (lockButtonCentre));

    knobShadows.draw (g);

    engraving::drawSectionTitles (g);
    engraving::drawFrequencyScale (g, typeface);
    engraving::drawDividers (g);
    engraving::drawCaptions (g, typeface);
}
