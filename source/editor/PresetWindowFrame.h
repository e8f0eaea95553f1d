#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The look the preset windows share: a rounded dark frame with a title band across the top and a
// button band across the bottom, the buttons at the band's right end.
namespace kelvo::presetwindow
{
inline constexpr int titleBand = 34;
inline constexpr int buttonBand = 52;
inline constexpr int width = 360;

// Paints the frame with its title starting at titleX, and what `inside` draws between the bands.
void paintFrame (juce::Graphics& g, int w, int h, const juce::String& title, int titleX,
                 const std::function<void (juce::Graphics&)>& inside);

// Where the i-th button from the right goes (0 the right-most).
juce::Rectangle<int> buttonBounds (int w, int h, int indexFromRight);
} // namespace kelvo::presetwindow
