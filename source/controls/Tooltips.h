#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo_ui
{
/** Tooltip text made ready for the box: runs of whitespace become one space, and a tip that is
    too wide for one line (or was written with a line break) becomes exactly two lines of nearly
    equal width. A single word is never split. */
juce::String balanceTooltipText (const juce::String& text);

/** The box's text, balanced and laid out in the tooltip font, at most 210 pixels wide. */
juce::TextLayout createTooltipLayout (const juce::String& text);

/** Sizes, places and draws the editor's hover help: a small dark box beside the pointer. */
class TooltipStyle : public juce::LookAndFeel_V4
{
public:
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
};

/** A tooltip window that also reads help text from the component property "vantrelTooltip",
    which wins over a component's own tooltip, and shows nothing while a mouse button is held. */
class TooltipWindow : public juce::TooltipWindow
{
public:
    static constexpr const char* tooltipProperty = "vantrelTooltip";

    explicit TooltipWindow (juce::Component* parent = nullptr, int delayMs = 600);

    juce::String getTipFor (juce::Component&) override;
};
} // namespace kelvo_ui
