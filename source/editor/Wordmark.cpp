/*
 * Places the wordmark outline on the panel and paints it as an engraving. draw() prefers the
 * ready-made carved image and builds the outline only when there is none.
 */
#include "editor/Wordmark.h"

#include "editor/PanelEngraving.h"
#include "theme/VectorArt.h"

namespace wordmark
{
juce::Path placedOutline()
{
    auto path = kelvo::theme::wordmarkPath();
    if (path.isEmpty())
        return path;

    path.applyTransform (path.getTransformToScaleToFit (fitArea, true, juce::Justification::centred));
    // The middle of fitArea is also (247.5, 445), so this shift matters once the two constants
    // differ.
    path.applyTransform (juce::AffineTransform::translation (centre - path.getBounds().getCentre()));
    return path;
}

void drawEngraved (juce::Graphics& g, const juce::Path& outline)
{
    if (outline.isEmpty())
        return;

    // The layer fades the finished engraving as a whole, so overlapping fills do not show through
    // each other.
    g.beginTransparencyLayer (0.48f);
    engraving::fillMoved (g, outline, { 0.0f, -0.25f }, juce::Colours::black.withAlpha (0.42f));
    engraving::fillMoved (g, outline, { 0.0f, 0.42f }, juce::Colour (0xffc4cdd0).withAlpha (0.3f));
    g.setColour (juce::Colour (0xff858d91));
    g.fillPath (outline);
    engraving::innerShadow (g, outline, 2.45f, { 0.0f, 0.45f }, 0.65f);
    g.endTransparencyLayer();
}

void draw (juce::Graphics& g, const CarvedLayer& carved)
{
    if (carved.image.isValid())
        drawCarvedLayer (g, carved);
    else
        drawEngraved (g, placedOutline());
}
} // namespace wordmark
