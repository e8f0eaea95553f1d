#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A segment of the preset strip showing one icon (undo, save). Only its rounded sides are
    rounded, so that neighbouring segments join into one strip. */
class IconButton : public juce::Button
{
public:
    explicit IconButton (const juce::String& name);

    /** The icon's outline, scaled to fit a 14 x 10 box in the middle; filled or drawn as a line. */
    void setIcon (const juce::Path& icon, bool filled);
    void setRoundedSides (bool left, bool right);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

private:
    juce::Path icon;
    bool roundLeft = false, roundRight = false, filled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
