/*
 * Drives a lock-time handle through synthetic mouse, wheel, key and accessibility input and checks
 * what reaches the parameter, the host's gesture record, the undo history and the onChange
 * callback. Each test builds a fresh BoundHandle, which binds the handle to a rig's parameter and
 * then clears the traces of its own setup, so the counts that follow belong to the test's input
 * alone. The helpers at() and handleAt() turn angles and values into points of a 112-pixel square
 * centred on (56, 56). The last test renders the handle into an image and samples its arc instead
 * of sending input.
 */
#include "controls/KelvoLockTimeHandle.h"
#include "processor/ParameterIds.h"
#include "support/ControlInput.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using kelvo::test::ControlInput;
using kelvo::test::ControlRig;
using kelvo::test::GestureRecorder;

/** A point of the handle's square at `degrees` clockwise from straight up, `radius` from its centre. */
juce::Point<float> at (float degrees, float radius = 50.0f)
{
    const auto a = juce::degreesToRadians (degrees);
    // The y term is subtracted because screen y grows downwards. At -45 degrees and radius 50 both
    // coordinates come to 56 - 35.36 = 20.64, which is the upper left.
    return { 56.0f + radius * std::sin (a), 56.0f - radius * std::cos (a) };
}

/** Where the handle of a value sits. */
juce::Point<float> handleAt (float value)
{
    // The range of -25 to 25 spans a quarter turn: -25 lies at -90 degrees (left), 0 at -45 and 25
    // at 0 (top).
    return at (1.8f * value - 45.0f);
}

/** The handle as the editor binds it, over a stand-in for the lock button, with what a host sees. */
struct BoundHandle
{
    // Shares the handle's bounds, so a click that the handle does not claim lands here.
    struct Button : juce::Component
    {
        void mouseDown (const juce::MouseEvent&) override { ++presses; }
        int presses = 0;
    };

    // Declaration order matters: the recorder and the input are built from the rig and the panel,
    // and members are destroyed in reverse, so what they and the handle refer to outlives them.
    ControlRig rig;
    juce::Component panel;
    Button button;
    KelvoLockTimeHandle handle;
    GestureRecorder host{ rig.parameter (kelvo::id::lockTimeOffset) };
    ControlInput input{ panel, ControlInput::Routing::toDeepestAtPoint };
    std::vector<float> changes;

    explicit BoundHandle (float start = 0.0f, bool active = true)
    {
        panel.setBounds (0, 0, 112, 112);
        panel.setVisible (true);
        // The cast gives both pointers one type so that the list can be deduced. The handle is
        // added last and therefore lies in front of the button, which is what makes its hit area
        // decide who gets a click.
        for (auto* c : { (juce::Component*) &button, (juce::Component*) &handle })
        {
            panel.addAndMakeVisible (c);
            c->setBounds (panel.getLocalBounds());
        }
        handle.attach (rig.parameter (kelvo::id::lockTimeOffset), &rig.undoManager());
        // Collects what the handle reports. The list is not cleared after setup, yet later tests
        // expect it to hold only their own edits, so a value arriving from the host must not
        // trigger this callback.
        handle.onChange = [this] (float v) { changes.push_back (v); };
        handle.setActive (active);
        // The start value comes in through the parameter after attach(), so each test also relies
        // on the binding to carry it to the handle. Forgetting the undo history and clearing the
        // recorder must come after this, or the setup would be counted as an edit.
        rig.setFromHost (kelvo::id::lockTimeOffset, start);
        rig.settleAndForgetUndo();
        host.clear();
    }

    float offset() const { return rig.plain (kelvo::id::lockTimeOffset); }
    // Calls the handler directly, so no window or keyboard focus is needed. The result tells
    // whether the handle consumed the key.
    bool key (int code, int modifiers = 0) { return handle.keyPressed (juce::KeyPress (code, modifiers, 0)); }
};

TEST (LockTimeHandle, IsBoundAndLabelledAsTheEditorExpects)
{
    BoundHandle h (7.5f);
    EXPECT_FLOAT_EQ (h.handle.getValue(), 7.5f);
    EXPECT_EQ (h.handle.getComponentID(), "lockTimeOffset");
    EXPECT_EQ (h.handle.getTitle(), "Locked loop time");
    EXPECT_EQ (h.handle.getTooltip(), "Adjusts locked loop time");
    EXPECT_EQ (h.handle.getProperties()["kelvoScreenParameter"].toString(), "lockTimeOffset");
    EXPECT_TRUE (h.handle.getWantsKeyboardFocus());
    EXPECT_FALSE (h.handle.getMouseClickGrabsKeyboardFocus()) << "a click would take the focus from the host";
}

TEST (LockTimeHandle, ScreenReadersSeeASliderThatSetsTheOffsetAsOneGesture)
{
    // Starts with the lock off to show that the same value interface refuses 9 and then, once the
    // lock is on, accepts a write. The 40 is beyond the range and is clamped to 25, still as one
    // gesture, one undo step and one callback.
    BoundHandle h (4.0f, false);
    // The framework asks for the handler only once the handle is on a window.
    const auto accessibility = h.handle.createAccessibilityHandler();
    ASSERT_NE (accessibility, nullptr);
    EXPECT_EQ (accessibility->getRole(), juce::AccessibilityRole::slider);
    auto* value = accessibility->getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_DOUBLE_EQ (value->getCurrentValue(), 4.0);

    EXPECT_TRUE (value->isReadOnly()) << "the lock is off";
    value->setValue (9.0);
    EXPECT_FLOAT_EQ (h.offset(), 4.0f);

    h.handle.setActive (true);
    value->setValue (40.0);
    EXPECT_FLOAT_EQ (h.offset(), 25.0f);
    EXPECT_EQ (h.host.pairs(), 1);
    EXPECT_EQ (h.rig.undoSteps(), 1);
    EXPECT_EQ (h.changes, std::vector<float>{ 25.0f });
}

TEST (LockTimeHandle, ClaimsOnlyItsArcAndOnlyWhileTheLockIsOn)
{
    struct Case
    {
        const char* name;
        juce::Point<float> point;
        bool claimed;
    };
    // The points bracket the limits of the hit area. Along the arc it reaches past each end by at
    // least 7 degrees but less than 9.5: -97 is inside and -99.5 outside, 7 inside and 9.5
    // outside. Across it, radius 42.2 is inside and 41.5 is not, while 55.8 still counts.
    const Case cases[] = {
        { "handle at rest", at (-45.0f), true },
        { "on the track near the left end", at (-97.0f, 45.0f), true },
        { "past the left end", at (-99.5f, 45.0f), false },
        { "just past the top", at (7.0f, 45.0f), true },
        { "beyond the top end", at (9.5f, 45.0f), false },
        { "inner edge of the ring", at (-45.0f, 42.2f), true },
        { "inside the ring, on the lock button", at (-45.0f, 41.5f), false },
        { "outer edge of the ring", at (-45.0f, 55.8f), true },
        { "centre of the lock button", { 56.0f, 56.0f }, false },
        { "lower right of the square", at (135.0f, 50.0f), false },
    };

    for (const auto active : { true, false })
    {
        BoundHandle h (0.0f, active);
        for (const auto& c : cases)
        {
            // With the lock off even points on the arc must fall through to the button beneath.
            const auto claimed = active && c.claimed;
            const auto* target = h.input.click (c.point);
            EXPECT_EQ (target, claimed ? (juce::Component*) &h.handle : (juce::Component*) &h.button)
                << c.name << (active ? " (lock on)" : " (lock off)");
        }
        // One BoundHandle serves the whole list of points, so these totals cover every click made
        // in this lock state. A press may open a gesture, but it must be closed and must not move
        // the value.
        EXPECT_EQ (h.host.valueChanges(), 0) << "clicks in place change nothing";
        EXPECT_EQ (h.host.pairs(), h.host.begins()) << "every press that opened a gesture closed it";
    }
}

TEST (LockTimeHandle, DragIsOneGestureThatSaturatesAtTheEnds)
{
    struct Case
    {
        const char* name;
        float start;
        juce::Point<float> travel;
        int modifiers;
        float expected;
    };
    // Travel right and travel up add together at 0.25 per pixel, and Shift cuts that to a tenth.
    // Down and left by 20 each gives 2 - 5 - 5 = -8, while 30 left and 30 up cancel out. For the
    // top end, (200 + 60) * 0.25 = 65 on top of 10 is clamped to 25.
    const Case cases[] = {
        { "right", 0.0f, { 40.0f, 0.0f }, 0, 10.0f },
        { "up", 0.0f, { 0.0f, -20.0f }, 0, 5.0f },
        { "down and left", 2.0f, { -20.0f, 20.0f }, 0, -8.0f },
        { "diagonal up-left cancels", 3.0f, { -30.0f, -30.0f }, 0, 3.0f },
        { "past the top end", 10.0f, { 200.0f, -60.0f }, 0, 25.0f },
        { "past the left end", -10.0f, { -300.0f, 0.0f }, 0, -25.0f },
        { "fine with Shift", 0.0f, { 40.0f, 0.0f }, juce::ModifierKeys::shiftModifier, 1.0f },
    };

    for (const auto& c : cases)
    {
        BoundHandle h (c.start);
        const auto from = handleAt (c.start);
        h.input.drag (from, from + c.travel, 10, c.modifiers);

        EXPECT_NEAR (h.offset(), c.expected, 0.011f) << c.name;
        EXPECT_EQ (h.host.pairs(), 1) << c.name;
        EXPECT_EQ (h.host.changesOutsideGestures(), 0) << c.name;
        // Holds for the cancelling diagonal too: the callback still fires and a gesture is still
        // recorded, although the value ends where it began.
        ASSERT_FALSE (h.changes.empty()) << c.name;
        EXPECT_NEAR (h.changes.back(), c.expected, 0.011f) << c.name;

        // A drag without net movement must leave no undo step, otherwise the user would meet an
        // undo that does nothing. Where the value did move, a single undo has to restore the start
        // of the whole drag.
        const auto moved = std::abs (c.expected - c.start) > 0.01f;
        EXPECT_EQ (h.rig.undoSteps(), moved ? 1 : 0) << c.name;
        if (moved)
        {
            EXPECT_TRUE (h.rig.undo());
            EXPECT_NEAR (h.offset(), c.start, 0.011f) << c.name;
        }
    }
}

TEST (LockTimeHandle, WheelKeysAndDoubleClickAreEachOneCompleteGesture)
{
    struct Case
    {
        const char* name;
        float start;
        // A plain function pointer is enough because the lambdas capture nothing. It returns
        // whether the input was consumed; the wheel cases return true since they have no such
        // result to pass on.
        bool (*perform) (BoundHandle&);
        float expected;
    };
    // A wheel event counts by its direction and not its size: 0.2 gives +0.5 and -0.7 gives -0.5.
    // Arrow keys move by 0.5, or 0.1 with Shift, and Home returns to 0 from either end.
    const Case cases[] = {
        { "wheel up", 0.0f,
          [] (BoundHandle& h)
          {
              h.input.wheel (handleAt (0.0f), 0.2f);
              return true;
          },
          0.5f },
        { "wheel down", 0.0f,
          [] (BoundHandle& h)
          {
              h.input.wheel (handleAt (0.0f), -0.7f);
              return true;
          },
          -0.5f },
        { "up arrow", 3.0f, [] (BoundHandle& h) { return h.key (juce::KeyPress::upKey); }, 3.5f },
        { "right arrow", 3.0f, [] (BoundHandle& h) { return h.key (juce::KeyPress::rightKey); }, 3.5f },
        { "down arrow", 3.0f, [] (BoundHandle& h) { return h.key (juce::KeyPress::downKey); }, 2.5f },
        { "left arrow with Shift", 3.0f,
          [] (BoundHandle& h) { return h.key (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier); },
          2.9f },
        { "Home at the top end", 25.0f, [] (BoundHandle& h) { return h.key (juce::KeyPress::homeKey); },
          0.0f },
        { "Home at the left end", -25.0f, [] (BoundHandle& h) { return h.key (juce::KeyPress::homeKey); },
          0.0f },
        { "up arrow at the top end", 25.0f, [] (BoundHandle& h) { return h.key (juce::KeyPress::upKey); },
          25.0f },
    };

    for (const auto& c : cases)
    {
        BoundHandle h (c.start);
        EXPECT_TRUE (c.perform (h)) << c.name;
        EXPECT_NEAR (h.offset(), c.expected, 0.011f) << c.name;
        EXPECT_EQ (h.host.changesOutsideGestures(), 0) << c.name;
        // The callback is expected once even when the value cannot move, as with the up arrow at
        // 25. That key is still consumed, but it opens no gesture and adds no undo step.
        ASSERT_EQ (h.changes.size(), 1u) << c.name;
        EXPECT_NEAR (h.changes[0], c.expected, 0.011f) << c.name;

        const auto moved = std::abs (c.expected - c.start) > 0.01f;
        EXPECT_EQ (h.host.pairs(), moved ? 1 : 0) << c.name;
        EXPECT_EQ (h.rig.undoSteps(), moved ? 1 : 0) << c.name;
    }

    BoundHandle h (12.0f);
    h.input.doubleClick (handleAt (12.0f));
    EXPECT_FLOAT_EQ (h.offset(), 0.0f);
    // A double click also contains ordinary presses, which may open gestures of their own, so the
    // number of pairs is only bounded from below. The last gesture is the reset and holds exactly
    // one change.
    EXPECT_GE (h.host.pairs(), 1) << "every press and the reset close their gestures";
    EXPECT_EQ (h.host.changesPerGesture().back(), 1);
    EXPECT_EQ (h.rig.undoSteps(), 1);

    // Input that means nothing to the handle must leave no trace: a wheel event with a zero main
    // amount, and a letter key, which is reported as not consumed so that it can travel on.
    BoundHandle still (4.0f);
    still.input.wheel (handleAt (4.0f), 0.0f, 0.5f);
    EXPECT_FALSE (still.key ('a'));
    EXPECT_FLOAT_EQ (still.offset(), 4.0f);
    EXPECT_EQ (still.host.begins(), 0);
    EXPECT_TRUE (still.changes.empty());
}

TEST (LockTimeHandle, IgnoresAllInputWhileTheLockIsOff)
{
    BoundHandle h (5.0f, false);
    auto& handle = h.handle;
    // Aims at the handle itself instead of the panel. Through the panel an inactive handle would
    // not be hit at all, so its own handlers would go untested.
    ControlInput direct (handle);

    direct.drag (handleAt (5.0f), handleAt (5.0f) + juce::Point<float> (40.0f, 0.0f));
    direct.wheel (handleAt (5.0f), 0.5f);
    direct.doubleClick (handleAt (5.0f));
    for (const auto code : { juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::homeKey })
        EXPECT_FALSE (h.key (code));

    EXPECT_FLOAT_EQ (h.offset(), 5.0f);
    EXPECT_TRUE (h.host.events.empty());
    EXPECT_TRUE (h.changes.empty());

    // It still follows the parameter while off.
    h.rig.setFromHost (kelvo::id::lockTimeOffset, -3.0f);
    EXPECT_FLOAT_EQ (handle.getValue(), -3.0f);
}

TEST (LockTimeHandle, TurningTheLockOffEndsADragUnderWay)
{
    // The first 20 pixels give 5.0. Switching off then closes the gesture, so the move to 60
    // pixels, which would give 15, is ignored, and the release must not close the gesture a second
    // time.
    BoundHandle h;
    h.input.down (handleAt (0.0f));
    h.input.dragTo (handleAt (0.0f) + juce::Point<float> (20.0f, 0.0f));
    h.handle.setActive (false);
    h.input.dragTo (handleAt (0.0f) + juce::Point<float> (60.0f, 0.0f));
    h.input.up();

    EXPECT_EQ (h.host.pairs(), 1);
    EXPECT_FLOAT_EQ (h.offset(), 5.0f);
}

/** Whether the arc glows at an angle: the glow's core is a bright amber, the track a faint one. */
bool glowsAt (const juce::Image& image, float degrees)
{
    // Samples near the middle of the glow's line. Taking the brightest red of a 3 by 3 block
    // absorbs the rounding to whole pixels.
    const auto p = at (degrees, 45.2f).roundToInt();
    auto brightest = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            brightest = juce::jmax (brightest, (int) image.getPixelAt (p.x + dx, p.y + dy).getRed());
    return brightest > 150;
}

TEST (LockTimeHandle, GlowRunsFromTheCentreTowardsTheValuesEnd)
{
    struct Case
    {
        float value;
        bool active;
        bool towardsTop, towardsLeft;
    };
    // The glow starts at the value 0, at -45 degrees, and runs to the handle. The angles sampled
    // below, -22.5 and -67.5, are the middles of the two halves, so 25 lights only the first and
    // -25 only the second. A value of 0.005 covers about 0.009 degrees and must draw no glow.
    const Case cases[] = {
        { 25.0f, true, true, false },   { -25.0f, true, false, true },  { 0.0f, true, false, false },
        { 25.0f, false, false, false }, { 0.005f, true, false, false },
    };

    for (const auto& c : cases)
    {
        BoundHandle h (c.value, c.active);
        juce::Image image (juce::Image::ARGB, 112, 112, true, juce::SoftwareImageType());
        {
            // The graphics context is scoped so that drawing is finished before pixels are read
            // back.
            juce::Graphics g (image);
            h.handle.paintEntireComponent (g, false);
        }
        EXPECT_EQ (glowsAt (image, -22.5f), c.towardsTop) << c.value << (c.active ? "" : " (off)");
        EXPECT_EQ (glowsAt (image, -67.5f), c.towardsLeft) << c.value << (c.active ? "" : " (off)");
    }
}
} // namespace
