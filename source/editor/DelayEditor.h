#pragma once

#include "controls/Tooltips.h"
#include "editor/KelvoContent.h"
#include "editor/SharedArt.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in's window: the content's 495 x 457 design canvas, scaled uniformly to whatever size
// the host gives the window (aspect ratio locked, 594 x 548 by default), with hover help.
class DelayEditor : public juce::AudioProcessorEditor
{
public:
    explicit DelayEditor (DelayProcessor& processor);
    ~DelayEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    KelvoContent& getContent() noexcept { return content; }

private:
    // First, before the content that draws them: the pictures all editors share.
    struct SharedArt
    {
        SharedArt() { kelvo::prepareSharedArt(); }
    } sharedArt;

    KelvoContent content;
    kelvo_ui::TooltipStyle tooltipStyle;
    kelvo_ui::TooltipWindow tooltipWindow{ this, tooltipDelayMs };

    static constexpr int tooltipDelayMs = 600;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayEditor)
};
