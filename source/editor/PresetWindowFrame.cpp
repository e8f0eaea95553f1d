/*
 * Paints the common window frame and computes where its buttons go. The order matters: the fill
 * comes first, then bands, title and the caller's content under a rounded clip, and the outline
 * last so that it lies over them.
 */
#include "editor/PresetWindowFrame.h"

namespace kelvo::presetwindow
{
namespace
{
    constexpr float frameCorner = 5.0f;
} // namespace

void paintFrame (juce::Graphics& g, int w, int h, const juce::String& title, int titleX,
                 const std::function<void (juce::Graphics&)>& inside)
{
    const auto frame = juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (0.0f, (float) w - 1.0f),
                                               juce::jmax (0.0f, (float) h - 1.0f));

    g.setColour (juce::Colour (0xff1c2022));
    g.fillRoundedRectangle (frame, frameCorner);

    juce::Graphics::ScopedSaveState saved (g);
    juce::Path rounded;
    rounded.addRoundedRectangle (frame, frameCorner);
    // Keeps the square-ended bands from showing outside the rounded corners.
    g.reduceClipRegion (rounded);

    g.setColour (juce::Colour (0xff23282b));
    g.fillRect (0, 0, w, titleBand);
    g.setColour (juce::Colour (0xff191d1f));
    g.fillRect (0, h - buttonBand, w, buttonBand);

    g.setColour (juce::Colour (0xff41484c));
    g.drawHorizontalLine (titleBand, 0.0f, (float) w);
    g.drawHorizontalLine (h - buttonBand, 0.0f, (float) w);

    g.setColour (juce::Colour (0xffbfc5c8));
    g.setFont (juce::Font (14.0f));
    g.drawText (title, titleX, 0, w - titleX - 16, titleBand, juce::Justification::centredLeft, true);

    // The content uses window coordinates and is clipped only to the frame, not to the space
    // between the bands, so it may draw in the title band.
    if (inside != nullptr)
        inside (g);

    g.setColour (juce::Colour (0xff535b5f));
    g.drawRoundedRectangle (frame, frameCorner, 1.0f);
}

juce::Rectangle<int> buttonBounds (int w, int h, int indexFromRight)
{
    // Buttons are 72 wide with gaps of 12, hence the step of 84. At width 360 the first covers 272
    // to 344, the second 188 to 260.
    return { w - 88 - 84 * indexFromRight, h - 40, 72, 28 };
}
} // namespace kelvo::presetwindow
