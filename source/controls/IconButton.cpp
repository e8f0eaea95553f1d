/*
 * Paints a strip segment's face and then, if an icon is set, the icon centred on it in a colour
 * that follows the pressed state. The setters only store what the next paint reads.
 */
#include "controls/IconButton.h"

#include "controls/DrawingRoutines.h"

IconButton::IconButton (const juce::String& name)
    : juce::Button (name)
{
    setMouseClickGrabsKeyboardFocus (false);
    setTitle (name);
}

void IconButton::setIcon (const juce::Path& newIcon, bool shouldFill)
{
    icon = newIcon;
    filled = shouldFill;
    repaint();
}

void IconButton::setRoundedSides (bool left, bool right)
{
    roundLeft = left;
    roundRight = right;
    repaint();
}

void IconButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    const auto bounds = getLocalBounds().toFloat();
    kelvo::drawSegmentFace (g, bounds, 4.8f, roundLeft, roundRight, shouldDrawButtonAsDown);

    if (icon.isEmpty())
        return;

    const auto c = bounds.getCentre();
    const juce::Rectangle<float> box (c.x - 7.0f, c.y - 5.0f, 14.0f, 10.0f);
    auto path = icon;
    // Scales a copy, keeping proportions: a 28 x 10 outline becomes 14 x 5. Stroking comes
    // afterwards, so lines stay 1.4 wide whatever the icon's size.
    path.applyTransform (path.getTransformToScaleToFit (box, true));

    g.setColour (juce::Colour (shouldDrawButtonAsDown ? 0xffe9a13b : 0xff979d9f));
    if (filled)
        g.fillPath (path);
    else
        g.strokePath (path, kelvo::roundedStroke (1.4f));
}
