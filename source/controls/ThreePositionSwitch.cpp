/*
 * Lets the user pick one of three parameter values with a sliding thumb. Mouse, keyboard and
 * accessibility actions do not move the thumb themselves: they write to the parameter through the
 * attachment, and its callback sets the target index. Host automation and undo therefore take the
 * same path as a click. The timer then eases the displayed position towards the target, and
 * painting places the thumb by the first and lights the caption by the second.
 */
#include "controls/ThreePositionSwitch.h"

#include "controls/ControlAccessibility.h"
#include "controls/ControlAnimation.h"
#include "controls/DrawingRoutines.h"
#include "controls/LabelPaths.h"
#include "controls/ThumbMaterial.h"

namespace kelvo
{
namespace
{
    constexpr juce::uint32 thumbBase = 0xff171919, labelLit = 0xffefb15a, labelDim = 0xff555b60,
                           labelGlow = 0xffe9a13b;
}

std::unique_ptr<ThreePositionSwitch> ThreePositionSwitch::create (juce::RangedAudioParameter& parameter,
                                                                  const juce::Font& font,
                                                                  const Labels& labels, const Values& values,
                                                                  juce::UndoManager* undoManager)
{
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<ThreePositionSwitch> (
        new ThreePositionSwitch (parameter, font, labels, values, undoManager));
}

ThreePositionSwitch::ThreePositionSwitch (juce::RangedAudioParameter& parameter, const juce::Font& font,
                                          const Labels& labelsToUse, const Values& valuesToUse,
                                          juce::UndoManager* undoManager)
    : labelFont (font)
    , labels (labelsToUse)
    , values (valuesToUse)
    , thumbImage (getThumbMaterialLevels (ThumbOrientation::vertical))
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (labels[0] + " / " + labels[1] + " / " + labels[2]);

    attachment = std::make_unique<juce::ParameterAttachment> (
        parameter, [this] (float v) { parameterChanged (v); }, undoManager);
    // Runs parameterChanged() so that the target index matches the parameter before the displayed
    // position is copied from it.
    attachment->sendInitialUpdate();

    // Opening shows the switch where it is, without sliding there.
    displayedPosition = (float) targetIndex;
    stopTimer();
}

ThreePositionSwitch::~ThreePositionSwitch()
{
    // Closing the editor with the button still held must not leave the host's gesture open.
    endDrag();
}

void ThreePositionSwitch::setLabelFont (const juce::Font& font)
{
    labelFont = font;
    repaint();
}

void ThreePositionSwitch::parameterChanged (float plainValue)
{
    // Looks up the position by value, not by order: with values { 2, 0, 1 }, a parameter at 0
    // selects position 1. A value that is not in the table leaves the switch where it was.
    const auto match = std::find (values.cbegin(), values.cend(), juce::roundToInt (plainValue));
    if (match == values.cend() || (int) std::distance (values.cbegin(), match) == targetIndex)
        return;

    targetIndex = (int) std::distance (values.cbegin(), match);

    if (animation::shouldAnimate (*this, hasBeenPainted))
        startTimerHz (animation::timerHz);
    else
        displayedPosition = (float) targetIndex;

    // Comes after the target index is set, because the accessibility handler reads its text from
    // that index.
    accessibility::announceValueChange (*this);
    repaint();
}

void ThreePositionSwitch::timerCallback()
{
    // Lands exactly on the target when the slide is done, and also cuts it short if animation
    // stops being allowed midway.
    if (animation::slideTowards (displayedPosition, (float) targetIndex) ||
        !animation::shouldAnimate (*this, hasBeenPainted))
    {
        displayedPosition = (float) targetIndex;
        stopTimer();
    }

    repaint();
}

int ThreePositionSwitch::indexAt (float y) noexcept
{
    // Picks the nearest centre: y = 30 gives (30 - 13.6) / 18.4 = 0.89, so position 1. Clamping
    // lets a drag run past either end and still hold the last position.
    return juce::jlimit (0, 2, juce::roundToInt ((y - positionY (0)) / 18.4f));
}

void ThreePositionSwitch::mouseDown (const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;

    animation::takeFocusWithinWindow (*this);
    // Marks the gesture as open; mouseDrag() and endDrag() rely on it, so that each begin gets
    // exactly one end.
    dragging = true;
    attachment->beginGesture();
    attachment->setValueAsPartOfGesture ((float) values[(size_t) indexAt (e.position.y)]);
}

void ThreePositionSwitch::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        attachment->setValueAsPartOfGesture ((float) values[(size_t) indexAt (e.position.y)]);
}

void ThreePositionSwitch::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void ThreePositionSwitch::endDrag()
{
    // Reached from mouse up, from disabling and from the destructor; whichever comes first closes
    // the gesture and the others do nothing.
    if (!dragging)
        return;

    attachment->endGesture();
    dragging = false;
}

void ThreePositionSwitch::enablementChanged()
{
    // Disabling in mid-drag closes the gesture at once, and the drag events that still follow are
    // ignored.
    if (!isEnabled())
        endDrag();
}

void ThreePositionSwitch::select (int index)
{
    // Clamping here lets callers step past an end: Up at position 0 asks for -1 and stays at 0.
    if (isEnabled())
        attachment->setValueAsCompleteGesture ((float) values[(size_t) juce::jlimit (0, 2, index)]);
}

std::unique_ptr<juce::AccessibilityHandler> ThreePositionSwitch::createAccessibilityHandler()
{
    // The press action wraps from the last position to the first, since it is a single action that
    // must reach all three; the arrow keys stop at the ends.
    return std::make_unique<accessibility::SwitchHandler> (
        *this, juce::AccessibilityRole::comboBox, [this] { select ((targetIndex + 1) % 3); },
        [this] { return labels[(size_t) targetIndex]; });
}

bool ThreePositionSwitch::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    int index = 0;

    // Steps from the target, not from the moving thumb, so quick presses during a slide each
    // count.
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey)
        index = targetIndex - 1;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey)
        index = targetIndex + 1;
    else if (code == juce::KeyPress::homeKey)
        index = 0;
    else if (code == juce::KeyPress::endKey)
        index = 2;
    else
        return false;

    select (index);
    return true;
}

void ThreePositionSwitch::paint (juce::Graphics& g)
{
    hasBeenPainted = true;
    drawRecessedWell (g, { 2.8f, 1.3f, 15.0f, 61.5f });
    paintThumb (g);
    paintLabels (g);
}

void ThreePositionSwitch::paintThumb (juce::Graphics& g) const
{
    // Half the thumb's 20.2 height is taken off its centre: the top is 3.5 at position 0 and 40.3
    // at position 2, inside the well at both ends.
    const auto top = displayedPosition * 18.4f + positionY (0) - 10.1f;

    g.setColour (juce::Colours::black.withAlpha (0.055f));
    // Three faint rectangles, largest first, overlap into a shadow that is darkest near the thumb
    // and softens outwards.
    for (int n = 3; n >= 1; --n)
    {
        const auto e = 0.28f * (float) n;
        g.fillRoundedRectangle (4.8f - e, top + 0.75f - e, 11.4f + 2.0f * e, 20.2f + 2.0f * e, 5.7f);
    }

    g.setColour (juce::Colour (thumbBase));
    g.fillRoundedRectangle (4.3f, top - 0.3f, 12.0f, 20.8f, 6.0f);

    thumbImage.drawInto (g, { 4.6f, top, 11.4f, 20.2f });
}

void ThreePositionSwitch::paintLabels (juce::Graphics& g) const
{
    const auto font = labelFont.withHeight (10.0f);

    for (int i = 0; i < 3; ++i)
    {
        // Each 10-unit row is centred on its thumb position: row 1 starts at 27 and its middle is
        // 32, the same as positionY (1).
        const auto path =
            labelPath (font, labels[(size_t) i], { 23.5f, 8.6f + 18.4f * (float) i, 16.0f, 10.0f },
                       juce::Justification::centred);
        const auto selected = i == targetIndex;

        if (selected)
            strokeLabelGlow (g, path, juce::Colour (labelGlow));

        g.setColour (juce::Colour (selected ? labelLit : labelDim));
        g.fillPath (path);
    }
}
} // namespace kelvo
