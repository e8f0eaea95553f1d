/*
 * Runs one rotary knob over two parameters, a time and a stepped division, with a third parameter
 * choosing which is in force. Drags, wheel and arrow keys become a normalised position for
 * setNormalised, which writes through the parameter's attachment; the attachment's callback then
 * stores the plain value and repaints, and painting works from those stored values. A drag opens a
 * host gesture in mouseDown that must be closed exactly once, so mouseUp, disabling and
 * destruction all end in endDrag. Wheel, arrow keys and double-click change nothing while a drag
 * is active.
 */
#include "controls/DualModeKnob.h"

#include "controls/DrawingRoutines.h"
#include "controls/LedDot.h"

#include <cmath>

namespace kelvo
{
namespace
{
    // Pixels of travel that cover the whole range: 50 pixels turn the knob by a quarter of it, or
    // by a sixteenth with Shift held.
    constexpr float dragPixels = 200.0f, fineDragPixels = 800.0f;
    // Despite the suffix, these are fractions of the normalised range and not milliseconds: a
    // wheel event moves the time by 2 percent of the range, a key press by half a percent.
    constexpr float wheelStepMs = 0.02f, keyStepMs = 0.005f;
    constexpr float divisionStep = 0.1f; // one of the eleven divisions
    // Radii are fractions of the knob square's side: at 100 pixels the arc runs 36.7 pixels from
    // the centre and the sync dot has a radius of about 1.2.
    constexpr float arcRadius = 0.366699f;
    constexpr float dotRadius = 0.054651f * 0.22f;

    float plainValueOf (const juce::RangedAudioParameter& p)
    {
        return p.convertFrom0to1 (p.getValue());
    }
} // namespace

// Fractions of the knob square, with y pointing down. The division value is the index, so the
// order matters: entry 0 is at the lower left, 5 at the top and 10 at the lower right, 27 degrees
// apart.
const std::array<juce::Point<float>, 11> DualModeKnob::divisionDotPositions{ {
    { 0.166357f, 0.833643f },
    { 0.050186f, 0.645911f },
    { 0.033457f, 0.425651f },
    { 0.11803f, 0.222119f },
    { 0.285316f, 0.078996f },
    { 0.5f, 0.026952f },
    { 0.714684f, 0.078996f },
    { 0.8829f, 0.222119f },
    { 0.966543f, 0.425651f },
    { 0.949814f, 0.645911f },
    { 0.834572f, 0.833643f },
} };

DualModeKnob::DualModeKnob (juce::RangedAudioParameter& millisecondParameter,
                            juce::RangedAudioParameter& divisionParameter,
                            juce::RangedAudioParameter& syncParameter, std::unique_ptr<juce::Drawable> plate,
                            std::unique_ptr<juce::Drawable> dot, juce::UndoManager* undoManager)
    : plateDrawable (std::move (plate))
    , dotDrawable (std::move (dot))
    , milliseconds{ millisecondParameter,
                    { millisecondParameter,
                      [this] (float value)
                      {
                          msValue = value;
                          repaint();
                      },
                      undoManager } }
    , division{ divisionParameter,
                { divisionParameter,
                  [this] (float value)
                  {
                      divValue = value;
                      repaint();
                  },
                  undoManager } }
    , syncAttachment (
          syncParameter,
          [this] (float value)
          {
              syncMode = value > 0.5f;
              repaint();
          },
          undoManager)
{
    // The attachments report only later changes, so the stored values and the mode are fetched
    // here, before the first paint.
    milliseconds.attachment.sendInitialUpdate();
    division.attachment.sendInitialUpdate();
    syncAttachment.sendInitialUpdate();

    setTitle ("Delay time");
    setWantsKeyboardFocus (true);
    setRepaintsOnMouseActivity (false);
}

DualModeKnob::~DualModeKnob()
{
    // A knob that goes while a drag is under way must not leave the host's gesture open.
    endDrag();
}

juce::RangedAudioParameter& DualModeKnob::getActiveParameter() const noexcept
{
    return bindingFor (activeMode()).parameter;
}

juce::Rectangle<float> DualModeKnob::getKnobArea() const noexcept
{
    const auto bounds = getLocalBounds().toFloat();
    const auto side = juce::jmin (bounds.getWidth(), bounds.getHeight());
    // The largest centred square: a 120 by 100 component gives a square of 100 that starts at x =
    // 10.
    return bounds.withSizeKeepingCentre (side, side);
}

float DualModeKnob::positionIn (bool sync) const noexcept
{
    const auto& range = bindingFor (sync).parameter.getNormalisableRange();
    const auto position = range.convertTo0to1 (sync ? divValue : msValue);
    // jlimit would let a NaN through, since comparisons with it are false; the finite check keeps
    // it out of the angle and the arc.
    return std::isfinite (position) ? juce::jlimit (0.0f, 1.0f, position) : 0.0f;
}

void DualModeKnob::setNormalised (float position)
{
    const auto mode = activeMode();
    auto& binding = bindingFor (mode);
    const auto before = binding.parameter.getValue();

    auto value =
        binding.parameter.getNormalisableRange().convertFrom0to1 (juce::jlimit (0.0f, 1.0f, position));
    // Divisions are whole numbers: over a range of 0 to 10, a position of 0.47 gives 4.7 and is
    // stored as 5.
    if (mode)
        value = std::round (value);

    // A drag already has its gesture open from mouseDown, so the value joins it; any other change
    // opens and closes a gesture of its own.
    if (drag.active)
        binding.attachment.setValueAsPartOfGesture (value);
    else
        binding.attachment.setValueAsCompleteGesture (value);

    // Compared after the write, so a drag against an end stop or within one division does not call
    // back.
    if (binding.parameter.getValue() != before && onValueChange != nullptr)
        onValueChange();
}

//==============================================================================
bool DualModeKnob::hitTest (int x, int y)
{
    // The round knob and its ring of dots, not the corners of its square, which neighbours may overlap.
    const auto area = getKnobArea();
    // Measures from the pixel's centre. On a square of 100, pixel (0, 0) is 70 away from the
    // middle, beyond the radius of 50, and misses.
    return area.getCentre().getDistanceFrom ({ (float) x + 0.5f, (float) y + 0.5f }) <=
           area.getWidth() * 0.5f;
}

void DualModeKnob::mouseDown (const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;

    // Handled before any gesture opens, so a menu never leaves one pending. With no callback set,
    // a right-button press drags like any other.
    if (e.mods.isPopupMenu() && onContextRequest != nullptr)
    {
        onContextRequest (getActiveParameter());
        return;
    }

    if (drag.active) // a second button pressed during a drag: the drag goes on
        return;

    // The mode is latched at the press: if sync switches during the drag, endDrag still closes the
    // gesture on the parameter that opened it.
    drag.sync = syncMode;
    drag.active = true;
    drag.start = e.position;
    drag.startNorm = positionIn (drag.sync);
    bindingFor (drag.sync).attachment.beginGesture();
}

void DualModeKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (!drag.active)
        return;

    // Right and up both increase, and y grows downwards, hence the subtraction: 30 pixels right
    // and 10 up make 40, a fifth of the range. The distance counts from the press, so rounding
    // does not build up between events.
    const auto moved = (e.position.x - drag.start.x) - (e.position.y - drag.start.y);
    const auto pixels = e.mods.isShiftDown() ? fineDragPixels : dragPixels;
    setNormalised (drag.startNorm + moved / pixels);
}

void DualModeKnob::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void DualModeKnob::endDrag()
{
    // Makes extra calls harmless, such as the release that follows a press which only opened the
    // menu.
    if (!drag.active)
        return;

    // Cleared before the gesture ends, so a listener that leads back here finds no drag and cannot
    // end it twice.
    drag.active = false;
    bindingFor (drag.sync).attachment.endGesture();
}

void DualModeKnob::enablementChanged()
{
    // Disabled mid-drag: the drag ends there, and the host's gesture with it.
    if (!isEnabled())
        endDrag();
    repaint();
}

void DualModeKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // JUCE sends the double-click after the second release, by which time that click's own drag
    // has closed its gesture.
    if (!isEnabled() || drag.active || (e.mods.isPopupMenu() && onContextRequest != nullptr))
        return;

    auto& binding = bindingFor (syncMode);
    const auto before = binding.parameter.getValue();
    // getDefaultValue is normalised while the attachment expects a plain value.
    binding.attachment.setValueAsCompleteGesture (
        binding.parameter.convertFrom0to1 (binding.parameter.getDefaultValue()));

    if (binding.parameter.getValue() != before && onValueChange != nullptr)
        onValueChange();
}

void DualModeKnob::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Purely sideways scrolling has no deltaY and is ignored. NaN passes the size comparison, so
    // it needs the finite check.
    if (!isEnabled() || drag.active || std::abs (wheel.deltaY) < 1.0e-6f || !std::isfinite (wheel.deltaY))
        return;

    // Undoes a reversed scrolling setting. Only the direction counts, so a large deltaY moves the
    // knob by the same single step as a small one.
    const auto up = (wheel.deltaY > 0.0f) != wheel.isReversed;
    const auto step = syncMode ? divisionStep : wheelStepMs;
    setNormalised (positionIn (syncMode) + (up ? step : -step));
}

bool DualModeKnob::keyPressed (const juce::KeyPress& key)
{
    if (!isEnabled())
        return false;

    if (key == juce::KeyPress::returnKey)
    {
        // Returning false lets Return travel on to the parent when there is no menu to open.
        if (onContextRequest == nullptr)
            return false;

        onContextRequest (getActiveParameter());
        return true;
    }

    const auto code = key.getKeyCode();
    const auto increase = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey;
    const auto decrease = code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey;
    if (!increase && !decrease)
        return false;

    if (!drag.active) // a key step is a gesture of its own, never part of a drag
    {
        const auto step = syncMode ? divisionStep : keyStepMs;
        setNormalised (positionIn (syncMode) + (increase ? step : -step));
    }
    // Also returned when a drag suppressed the step, so the arrow key does not travel on.
    return true;
}

//==============================================================================
void DualModeKnob::paint (juce::Graphics& g)
{
    if (!isEnabled())
    {
        // The finished knob is faded as one picture; fading each part separately would let the
        // lower ones show through where they overlap.
        g.beginTransparencyLayer (0.45f);
        paintKnob (g);
        g.endTransparencyLayer();
        return;
    }

    paintKnob (g);
}

void DualModeKnob::paintKnob (juce::Graphics& g)
{
    const auto square = getKnobArea();
    const auto s = square.getWidth();
    const auto angle = startAngle + sweepAngle * positionIn (syncMode);

    if (drawStaticLayer != nullptr)
        staticLayer.draw (g, square);

    if (drawBody != nullptr)
        drawBody (g, square, plateDrawable.get(), angle);
    else
        paintFallback (g, square, angle);

    if (syncMode)
    {
        // The index is made finite and clamped before it reaches the array. Division 7 on a square
        // of 100 puts the dot at about (88.3, 22.2) from its corner.
        const auto index =
            juce::jlimit (0, 10, juce::roundToInt (std::isfinite (divValue) ? divValue : 0.0f));
        const auto& fraction = divisionDotPositions[(size_t) index];
        const auto centre = square.getPosition() + juce::Point<float> (fraction.x * s, fraction.y * s);

        if (drawSyncDot != nullptr)
            drawSyncDot (g, centre, s * dotRadius);
        else
            drawLedDot (g, centre, s * dotRadius, 1.0f, true, accentColour);
    }
    else if (positionIn (false) > 0.0f)
    {
        const auto centre = square.getCentre();
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, s * arcRadius, s * arcRadius, 0.0f, startAngle, angle, true);
        strokeGlow (g, arc, 1.0f, 1.0f);
    }

    if (showValueText)
    {
        const auto& parameter = bindingFor (syncMode).parameter;
        const auto plain = syncMode ? divValue : msValue;
        // getText takes a normalised value, so the stored plain one is converted back first.
        const auto text = valueTextFormatter != nullptr
                              ? valueTextFormatter (parameter, plain)
                              : parameter.getText (parameter.convertTo0to1 (plain), 0);
        g.setColour (textColour);
        // A tenth of the side within limits: 100 gives a height of 10, and 200 stops at 13.
        g.setFont (valueFont.withHeight (juce::jlimit (9.0f, 13.0f, s * 0.1f)));
        g.drawFittedText (text, square.reduced (s * 0.3f).toNearestInt(), juce::Justification::centred, 1);
    }
}

void DualModeKnob::paintFallback (juce::Graphics& g, juce::Rectangle<float> square, float angle) const
{
    const auto s = square.getWidth();
    const auto body = square.reduced (s * 0.16f);

    if (plateDrawable != nullptr)
        plateDrawable->drawWithin (g, body, juce::RectanglePlacement::centred, 1.0f);
    else
    {
        g.setColour (juce::Colour (0xff25292c));
        g.fillEllipse (body);
        g.setColour (juce::Colour (0xff0e1011));
        g.drawEllipse (body, 1.0f);
    }

    for (const auto& fraction : divisionDotPositions)
        drawLedDot (g, square.getPosition() + juce::Point<float> (fraction.x * s, fraction.y * s),
                    s * 0.054651f * 0.18f, 0.0f, false, accentColour);

    const auto centre = square.getCentre();
    // Angle 0 points straight up and grows clockwise, as in addCentredArc, so the pointer and the
    // arc's end agree.
    const auto direction = juce::Point<float> (std::sin (angle), -std::cos (angle));
    g.setColour (accentColour);
    g.drawLine (
        { centre + direction * (body.getWidth() * 0.18f), centre + direction * (body.getWidth() * 0.42f) },
        juce::jmax (1.0f, s * 0.02f));
}

//==============================================================================
std::unique_ptr<juce::AccessibilityHandler> DualModeKnob::createAccessibilityHandler()
{
    // Screen readers see a slider whose value is the parameter now in force, in its own text.
    struct Value final : juce::AccessibilityValueInterface
    {
        explicit Value (DualModeKnob& k)
            : knob (k)
        {
        }

        // Looked up on each call, so one handler follows the sync switch without being rebuilt.
        juce::RangedAudioParameter& parameter() const { return knob.bindingFor (knob.syncMode).parameter; }
        bool isReadOnly() const override { return false; }
        double getCurrentValue() const override { return plainValueOf (parameter()); }
        juce::String getCurrentValueAsString() const override { return parameter().getCurrentValueAsText(); }

        void setValue (double newValue) override
        {
            knob.bindingFor (knob.syncMode).attachment.setValueAsCompleteGesture ((float) newValue);
        }

        void setValueAsString (const juce::String& text) override
        {
            // The text parses to a normalised value, but setValue takes a plain one.
            setValue (parameter().convertFrom0to1 (parameter().getValueForText (text)));
        }

        AccessibleValueRange getRange() const override
        {
            const auto& range = parameter().getNormalisableRange();
            return { { range.start, range.end }, range.interval };
        }

        DualModeKnob& knob;
    };

    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::slider, juce::AccessibilityActions{},
        juce::AccessibilityHandler::Interfaces{ std::make_unique<Value> (*this) });
}
} // namespace kelvo
