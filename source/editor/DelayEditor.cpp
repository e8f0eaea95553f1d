#include "editor/DelayEditor.h"

#include "processor/DelayProcessor.h"
#include "theme/Palette.h"

DelayEditor::DelayEditor (DelayProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse)
    , content (processorToUse)
{
    tooltipWindow.setLookAndFeel (&tooltipStyle);
    addAndMakeVisible (content);

    setResizable (true, false);
    setResizeLimits (layout::defaultWidth, layout::defaultHeight, layout::maximumWidth,
                     layout::maximumHeight);

    if (auto* boundsConstrainer = getConstrainer())
        boundsConstrainer->setFixedAspectRatio (layout::aspectRatio);

    setSize (layout::defaultWidth, layout::defaultHeight);
}

DelayEditor::~DelayEditor()
{
    tooltipWindow.setLookAndFeel (nullptr);
}

void DelayEditor::paint (juce::Graphics& g)
{
    // Only the strips beside and below the canvas show; the pixels the canvas covers wholly are
    // left to it (a pixel it covers in part is filled, and the canvas drawn over it).
    const auto canvas = content.getBounds().toFloat().transformedBy (content.getTransform());
    const auto covered = juce::Rectangle<float>::leftTopRightBottom (
        std::ceil (canvas.getX()), std::ceil (canvas.getY()), std::floor (canvas.getRight()),
        std::floor (canvas.getBottom()));

    // Most repaints lie inside the canvas (the screen, the meters): nothing to fill then.
    if (covered.toNearestInt().contains (g.getClipBounds()))
        return;

    g.excludeClipRegion (covered.toNearestInt());
    g.fillAll (kelvo::palette::windowFill);
}

void DelayEditor::resized()
{
    const auto scale = layout::scaleFor (getWidth(), getHeight());
    content.setBounds (0, 0, layout::designWidth, layout::designHeight);
    content.setTransform (juce::AffineTransform::scale (scale));
    content.prepareLayers (scale * juce::Component::getApproximateScaleFactorForComponent (this));
}
