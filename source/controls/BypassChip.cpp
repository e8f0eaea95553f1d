/*
 * Shows an on/off parameter and flips it. Mouse, keys and the screen reader's press action all go
 * through flip(), which writes only to the parameter; the bypassed flag changes only in the
 * attachment's callback, which also repaints and announces the change. Until bindTo has run,
 * flip() does nothing and the chip paints as lit.
 */
#include "controls/BypassChip.h"

#include "controls/ControlAccessibility.h"
#include "controls/DrawingRoutines.h"

BypassChip::BypassChip (kelvo::LookAndFeel& lf)
    : lookAndFeel (lf)
{
    setWantsKeyboardFocus (true);
    // A click leaves the keyboard focus where it was; the chip can still gain it by keyboard
    // traversal.
    setMouseClickGrabsKeyboardFocus (false);
    setTitle ("Power");
}

BypassChip::~BypassChip() = default;

void BypassChip::bindTo (juce::RangedAudioParameter& bypass, juce::UndoManager* undoManager)
{
    attachment = std::make_unique<juce::ParameterAttachment> (
        bypass,
        [this] (float value)
        {
            bypassed = value > 0.5f;
            kelvo::accessibility::announceValueChange (*this);
            repaint();
        },
        undoManager);
    // The attachment reports only later changes, so without this call a parameter already bypassed
    // would show as lit.
    attachment->sendInitialUpdate();
}

void BypassChip::flip()
{
    if (attachment != nullptr && isEnabled())
        attachment->setValueAsCompleteGesture (bypassed ? 0.0f : 1.0f);
}

std::unique_ptr<juce::AccessibilityHandler> BypassChip::createAccessibilityHandler()
{
    // Checked while the effect runs, as the lit symbol shows.
    return std::make_unique<kelvo::accessibility::SwitchHandler> (
        *this, juce::AccessibilityRole::toggleButton, [this] { flip(); }, nullptr,
        [this] { return !bypassed; });
}

void BypassChip::mouseUp (const juce::MouseEvent&)
{
    // Even a press that slid off the chip counts: the chip is too small to aim a release at.
    flip();
}

bool BypassChip::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::spaceKey && key.getKeyCode() != juce::KeyPress::returnKey)
        return false;

    flip();
    return true;
}

void BypassChip::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    kelvo::drawSegmentFace (g, bounds, 4.8f, false, true, false);

    const auto w = juce::jmax (bounds.getWidth() - 1.2f, 0.0f),
               h = juce::jmax (bounds.getHeight() - 1.2f, 0.0f);
    const auto cx = 0.6f + w * 0.5f, cy = 0.6f + h * 0.5f;
    // For a chip 20 high, h is 18.8 and r 2.35; 0.27 r would be 0.63, so the stroke takes its
    // minimum of 0.9.
    const auto r = 0.125f * h;
    const auto t = juce::jmax (0.27f * r, 0.9f);

    juce::Path symbol;
    // Angles run clockwise from the top, so the arc spans 36 to 324 degrees and leaves a 72 degree
    // gap for the upright bar.
    symbol.addCentredArc (cx, cy, r, r, 0.0f, 0.62831855f, 5.654867f, true);
    symbol.startNewSubPath (cx, cy - 1.18f * r);
    symbol.lineTo (cx, cy - 0.18f * r);

    if (bypassed)
    {
        g.setColour (juce::Colour (0xff2a2d30));
        g.strokePath (symbol, kelvo::roundedStroke (t));
        return;
    }

    const auto green = juce::Colour (0xff4cbb6c);
    g.setColour (green.withAlpha (0.22f));
    g.strokePath (symbol, kelvo::roundedStroke (3.0f * t));
    g.setColour (green);
    g.strokePath (symbol, kelvo::roundedStroke (t));
}
