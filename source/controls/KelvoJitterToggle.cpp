/*
 * Centres a fixed-width LED toggle in the cell, which leaves clicks beside the toggle to whatever
 * lies behind.
 */
#include "controls/KelvoJitterToggle.h"

KelvoJitterToggle::KelvoJitterToggle (const juce::String& text)
    : toggle (text)
{
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (toggle);
}

void KelvoJitterToggle::resized()
{
    const auto width = juce::roundToInt (kelvo::LedToggle::designWidth);
    toggle.setBounds ((getWidth() - width) / 2, 0, width, 37);
}
