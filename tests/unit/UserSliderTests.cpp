/*
 * Drives a knob bound to the mix parameter with simulated mouse, wheel and key input, and checks
 * what reaches the host, the undo history and the knob's own callbacks. Input goes to the knob,
 * its attachment passes the value to the parameter, and a recorder on that parameter notes
 * gestures and changes. Each test builds its own bound knob, whose setup ends by clearing undo
 * steps and recorded events, so the counts start from zero. Tests that first move the value from
 * the host and then count must clear both again.
 */
#include "controls/UserSlider.h"
#include "processor/ParameterIds.h"
#include "support/ControlInput.h"

#include <gtest/gtest.h>

namespace
{
using kelvo::test::ControlInput;
using kelvo::test::ControlRig;
using kelvo::test::GestureRecorder;

/** A knob set up and bound as the editor binds its knobs, with what a host sees of its parameter. */
struct BoundKnob
{
    // Member order matters: the recorder's initialiser asks the rig for its parameter and the
    // input needs the knob, so both come first. Destruction runs in reverse, so the attachment
    // goes before the knob and the rig it connects.
    ControlRig rig;
    kelvo::UserSlider knob;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    GestureRecorder host{ rig.parameter (kelvo::id::mix) };
    ControlInput input{ knob };
    std::vector<double> userChanges;
    int contextRequests = 0;

    BoundKnob()
    {
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        // Most input lands at (20, 20), near the middle of this 43-pixel square. Drags may end
        // outside it, at y -30 for instance, and still count because the press began inside.
        knob.setBounds (0, 0, 43, 43);
        knob.setVisible (true);
        attachment = knob.attachTo (rig.parameter (kelvo::id::mix), &rig.undoManager());
        knob.onUserChange = [this] (double v) { userChanges.push_back (v); };
        rig.settleAndForgetUndo();
        host.clear();
    }

    float mix() const { return rig.plain (kelvo::id::mix); }
};

struct UserAction
{
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*perform) (BoundKnob&);
    bool changes; // the value moves, onUserChange reports it and one undo step is recorded
    int gestures; // begin/end pairs the host sees
};

// Gestures and changes are separate expectations: a click in place opens and closes a gesture
// without moving the value, while a wheel event with no vertical delta does not even open one. The
// key rows also check the return value, which tells whether the knob consumed the key; a letter is
// left for others.
const UserAction userActions[] = {
    { "drag up",
      [] (BoundKnob& k) {
          k.input.drag ({ 20, 20 }, { 20, -30 }, 12);
      },
      true, 1 },
    { "drag right",
      [] (BoundKnob& k) {
          k.input.drag ({ 20, 20 }, { 70, 20 }, 3);
      },
      true, 1 },
    { "click in place",
      [] (BoundKnob& k) {
          k.input.click ({ 20, 20 });
      },
      false, 1 },
    { "wheel up",
      [] (BoundKnob& k) {
          k.input.wheel ({ 20, 20 }, 0.25f);
      },
      true, 1 },
    { "wheel with no vertical delta",
      [] (BoundKnob& k) {
          k.input.wheel ({ 20, 20 }, 0.0f);
      },
      false, 0 },
    { "up arrow", [] (BoundKnob& k) { EXPECT_TRUE (k.input.key (juce::KeyPress::upKey)); }, true, 1 },
    { "left arrow", [] (BoundKnob& k) { EXPECT_TRUE (k.input.key (juce::KeyPress::leftKey)); }, true, 1 },
    { "letter key", [] (BoundKnob& k) { EXPECT_FALSE (k.input.key ('a')); }, false, 0 },
};

TEST (UserSlider, EachUserActionIsOneGestureAndAtMostOneUndoStep)
{
    for (const auto& action : userActions)
    {
        SCOPED_TRACE (action.name);
        // A fresh knob for each row keeps the counts and the value of one action out of the next.
        BoundKnob k;
        const auto before = k.mix();

        action.perform (k);

        EXPECT_EQ (k.host.pairs(), action.gestures);
        EXPECT_EQ (k.host.changesOutsideGestures(), 0);
        EXPECT_EQ (k.rig.undoSteps(), action.changes ? 1 : 0);
        // Stops the test on a mismatch, because back() below would be undefined on an empty
        // vector.
        ASSERT_EQ (k.userChanges.empty(), !action.changes);

        if (!action.changes)
        {
            EXPECT_EQ (k.mix(), before);
            continue;
        }

        EXPECT_NE (k.mix(), before);
        EXPECT_NEAR (k.userChanges.back(), k.mix(), 1e-6);
        ASSERT_TRUE (k.rig.undo());
        EXPECT_FLOAT_EQ (k.mix(), before);
        EXPECT_FLOAT_EQ ((float) k.knob.getValue(), before) << "the knob follows the undo";
    }
}

TEST (UserSlider, DragIsOneGestureHoweverManyMoves)
{
    BoundKnob k;
    k.input.down ({ 20, 20 });
    // Sixty moves, from y 19 to -40. More than ten value changes must reach the host, yet they
    // share one gesture and one undo step.
    for (int y = 19; y >= -40; --y)
        k.input.dragTo ({ 20.0f, (float) y });
    EXPECT_EQ (k.host.begins(), 1);
    EXPECT_EQ (k.host.ends(), 0) << "the gesture stays open while the button is held";
    k.input.up();

    EXPECT_EQ (k.host.pairs(), 1);
    EXPECT_GT (k.host.valueChanges(), 10);
    EXPECT_EQ (k.rig.undoSteps(), 1);
}

TEST (UserSlider, DoubleClickResetsToTheDefaultAsOneUndoableStep)
{
    BoundKnob k;
    // Moves the value away from the default so that the reset has something to change, then
    // forgets that move, leaving the reset as the only undo step.
    k.rig.setFromHost (kelvo::id::mix, 0.9f);
    k.rig.settleAndForgetUndo();
    k.host.clear();
    // The parameter reports its default normalised from 0 to 1, so it is converted to the plain
    // units that mix() returns.
    const auto defaultMix =
        k.rig.parameter (kelvo::id::mix).convertFrom0to1 (k.rig.parameter (kelvo::id::mix).getDefaultValue());

    k.input.doubleClick ({ 20, 20 });

    EXPECT_FLOAT_EQ (k.mix(), defaultMix);
    EXPECT_EQ (k.host.changesOutsideGestures(), 0);
    // Looks at the last gesture only, so the clicks that make up the double-click may have opened
    // earlier ones.
    EXPECT_EQ (k.host.changesPerGesture().back(), 1) << "the reset is a gesture of its own";
    EXPECT_EQ (k.rig.undoSteps(), 1);
    ASSERT_EQ (k.userChanges.size(), 1u);
    ASSERT_TRUE (k.rig.undo());
    EXPECT_FLOAT_EQ (k.mix(), 0.9f);
}

TEST (UserSlider, ContextRequestsBypassTheSlider)
{
    BoundKnob k;
    k.knob.onContextRequest = [&k] { ++k.contextRequests; };

    // The right press counts as one request and Return as the second, which makes the two expected
    // below. The drag between them must neither move the value nor ask again.
    k.input.down ({ 20, 20 }, ControlInput::right());
    k.input.dragTo ({ 20, -40 });
    k.input.up();
    EXPECT_TRUE (k.input.key (juce::KeyPress::returnKey));

    EXPECT_EQ (k.contextRequests, 2);
    EXPECT_TRUE (k.host.events.empty()) << "no gesture and no change";
    EXPECT_TRUE (k.userChanges.empty());
}

TEST (UserSlider, WithoutAContextHandlerRightDragIsAnOrdinaryDrag)
{
    BoundKnob k;
    const auto before = k.mix();
    // The same right-button input as above, but with no handler set it falls through to normal
    // dragging, and Return is reported as unused.
    k.input.down ({ 20, 20 }, ControlInput::right());
    k.input.dragTo ({ 20, -20 });
    k.input.up();

    EXPECT_GT (k.mix(), before);
    EXPECT_EQ (k.host.pairs(), 1);
    EXPECT_FALSE (k.input.key (juce::KeyPress::returnKey));
}

TEST (UserSlider, HostChangesAreNotReportedAsUserChanges)
{
    BoundKnob k;
    // Both the host's change and the undo reach the knob from outside. The knob must show the
    // parameter's value after them without calling onUserChange.
    k.rig.setFromHost (kelvo::id::mix, 0.2f);
    k.rig.undo();

    EXPECT_FLOAT_EQ ((float) k.knob.getValue(), k.mix());
    EXPECT_TRUE (k.userChanges.empty());
}

TEST (UserSlider, DisabledSliderTakesNoInput)
{
    BoundKnob k;
    // The handler is set so that a context request slipping past the disabled state would be
    // counted.
    k.knob.onContextRequest = [&k] { ++k.contextRequests; };
    k.knob.setEnabled (false);

    k.input.drag ({ 20, 20 }, { 20, -30 });
    k.input.wheel ({ 20, 20 }, 0.5f);
    k.input.doubleClick ({ 20, 20 });
    k.input.click ({ 20, 20 }, ControlInput::right());
    EXPECT_FALSE (k.input.key (juce::KeyPress::upKey));
    EXPECT_FALSE (k.input.key (juce::KeyPress::returnKey));

    EXPECT_EQ (k.contextRequests, 0);
    EXPECT_EQ (k.host.valueChanges(), 0);
    EXPECT_TRUE (k.userChanges.empty());
}

TEST (UserSlider, TakesKeyboardFocusForItsKeysAndIsNamedAfterItsParameter)
{
    BoundKnob k;
    EXPECT_TRUE (k.knob.getWantsKeyboardFocus());
    EXPECT_EQ (k.knob.getTitle(), "Mix");

    kelvo::UserSlider titled;
    titled.setTitle ("Wet level");
    // Attaching names the knob after the parameter only if it has no title yet, and brings it to
    // the parameter's current value at once. The attachment is kept in a local declared after the
    // slider, so it is destroyed first.
    const auto attachment = titled.attachTo (k.rig.parameter (kelvo::id::mix), &k.rig.undoManager());
    EXPECT_EQ (titled.getTitle(), "Wet level") << "a title of its own is kept";
    EXPECT_FLOAT_EQ ((float) titled.getValue(), k.mix());
}
} // namespace
