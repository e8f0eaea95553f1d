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
    g.fillAll (kelvo::palette::windowFill);
}

void DelayEditor::resized()
{
    const auto scale = layout::scaleFor (getWidth(), getHeight());
    content.setBounds (0, 0, layout::designWidth, layout::designHeight);
    content.setTransform (juce::AffineTransform::scale (scale));
    content.prepareLayers (scale * juce::Component::getApproximateScaleFactorForComponent (this));
}
