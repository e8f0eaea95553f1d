// The filter-mode selector and the slide switches, bound to a real parameter state and driven
// with synthesised mouse and key events.

#include "controls/ThreePositionSwitch.h"
#include "controls/ToggleSwitch.h"
#include "processor/ParameterIds.h"
#include "support/ControlInput.h"
#include "support/HeadlessWindow.h"
#include "theme/Resources.h"

#include <gtest/gtest.h>

namespace
{
using namespace kelvo;
using namespace kelvo::test;

/** Ticks a control's animation until it stops; the number of ticks it took (-1 if it never did). */
int ticksToRest (juce::Timer& control, int limit = 200)
{
    // The timer is checked before each tick, so a control already at rest gives 0. The limit keeps
    // an animation that never settles from hanging the test.
    for (int ticks = 0; ticks < limit; ++ticks)
    {
        if (!control.isTimerRunning())
            return ticks;
        control.timerCallback();
    }
    return -1;
}

// Member order matters: the selector is built from the rig's parameter and undo manager, so the
// rig must come first. Destruction runs the other way, so the selector goes before the window and
// the rig it refers to.
struct FilterSwitchRig
{
    explicit FilterSwitchRig (float startValue = 0.0f)
    {
        // The selector already exists here, made by its member initialiser, so the start value
        // reaches it as a host change while it is still outside the window.
        rig.setFromHost (id::filterType, startValue);
        rig.settleAndForgetUndo();
        window.addAndMakeVisible (*selector);
        selector->setBounds (0, 0, 40, 65);
        // Counts in the tests must cover only their own actions, not the setup.
        gestures.clear();
    }

    ControlRig rig;
    HeadlessWindow window;
    std::unique_ptr<ThreePositionSwitch> selector =
        ThreePositionSwitch::create (rig.parameter (id::filterType), juce::Font (10.0f), { "HP", "LP", "NH" },
                                     { 0, 1, 2 }, &rig.undoManager());
    GestureRecorder gestures{ rig.parameter (id::filterType) };
};

//==============================================================================
struct PositionClick
{
    // In the selector's own coordinates. It is 65 high, so -6 and 90 lie outside it and must clamp
    // to the first and last positions.
    float y;
    int expected;
};

class ThreePositionClick : public ::testing::TestWithParam<PositionClick>
{
};

// Thumb centres at 13.6, 32 and 50.4; halfway points at 22.8 and 41.2.
const PositionClick positionClicks[] = {
    { -6.0f, 0 }, { 0.0f, 0 },  { 13.6f, 0 }, { 22.7f, 0 }, { 22.9f, 1 }, { 32.0f, 1 },
    { 41.1f, 1 }, { 41.3f, 2 }, { 50.4f, 2 }, { 64.0f, 2 }, { 90.0f, 2 },
};

// For example, y = 22.7 is 9.1 from the first thumb centre and 9.3 from the second, so position 0
// is expected; 22.9 tips over to 1.
TEST_P (ThreePositionClick, PicksTheNearestPositionAndClampsOutside)
{
    const auto [y, expected] = GetParam();
    FilterSwitchRig s (expected == 0 ? 2.0f : 0.0f); // start elsewhere, so every click changes it
    ControlInput input (*s.selector);

    input.click ({ 20.0f, y });

    EXPECT_EQ (s.rig.plain (id::filterType), (float) expected);
    EXPECT_EQ (s.selector->getTargetIndex(), expected);
    EXPECT_EQ (s.gestures.pairs(), 1);
    EXPECT_EQ (s.rig.undoSteps(), 1);

    ASSERT_TRUE (s.rig.undo());
    EXPECT_EQ (s.rig.plain (id::filterType), expected == 0 ? 2.0f : 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Clicks, ThreePositionClick, ::testing::ValuesIn (positionClicks));

TEST (ThreePositionSwitch, ADragIsOneGestureHoweverManyPositionsItCrosses)
{
    FilterSwitchRig s (0.0f);
    ControlInput input (*s.selector);

    // By the halfway points above, the drag passes through positions 0, 1, 2, 2, 1 and 2. That is
    // four changes under one press, yet the host must see one gesture and undo must take one step.
    input.down ({ 20.0f, 13.6f });
    for (const auto y : { 20.0f, 30.0f, 45.0f, 60.0f, 30.0f, 55.0f })
        input.dragTo ({ 20.0f, y });
    input.up();

    EXPECT_EQ (s.rig.plain (id::filterType), 2.0f);
    EXPECT_EQ (s.gestures.pairs(), 1);
    EXPECT_EQ (s.gestures.changesOutsideGestures(), 0);
    EXPECT_EQ (s.rig.undoSteps(), 1);
}

//==============================================================================
struct PositionKey
{
    int start;
    int keyCode;
    int expected;
    bool handled;
};

class ThreePositionKey : public ::testing::TestWithParam<PositionKey>
{
};

// A key that would step past an end still counts as handled although nothing changes: up from 0
// stays at 0 and reports true. Space and letters are left unhandled.
const PositionKey positionKeys[] = {
    { 1, juce::KeyPress::upKey, 0, true },     { 1, juce::KeyPress::leftKey, 0, true },
    { 0, juce::KeyPress::upKey, 0, true },     { 1, juce::KeyPress::downKey, 2, true },
    { 0, juce::KeyPress::rightKey, 1, true },  { 2, juce::KeyPress::downKey, 2, true },
    { 2, juce::KeyPress::homeKey, 0, true },   { 0, juce::KeyPress::endKey, 2, true },
    { 1, juce::KeyPress::spaceKey, 1, false }, { 1, 'a', 1, false },
};

TEST_P (ThreePositionKey, StepsAndClampsWithOneGesturePerChange)
{
    const auto [start, keyCode, expected, handled] = GetParam();
    FilterSwitchRig s ((float) start);
    ControlInput input (*s.selector);

    EXPECT_EQ (input.key (keyCode), handled);
    EXPECT_EQ (s.rig.plain (id::filterType), (float) expected);

    // A key that leaves the value alone must not open an empty gesture or add an undo step.
    const auto changes = expected != start ? 1 : 0;
    EXPECT_EQ (s.gestures.pairs(), changes);
    EXPECT_EQ (s.rig.undoSteps(), changes);
}

INSTANTIATE_TEST_SUITE_P (Keys, ThreePositionKey, ::testing::ValuesIn (positionKeys));

TEST (ThreePositionSwitch, AValueMatchingNoPositionLeavesItWhereItIs)
{
    ControlRig rig;
    rig.setFromHost (id::division, 6.0f);
    const auto selector = ThreePositionSwitch::create (rig.parameter (id::division), juce::Font (10.0f),
                                                       { "A", "B", "C" }, { 3, 6, 9 }, &rig.undoManager());
    EXPECT_EQ (selector->getTargetIndex(), 1);

    // The order of these values matters, because a value without a position keeps the previous
    // one. 4 stays at index 1 from the opening 6, 9 moves to 2, 0 stays at 2, and 3 moves to 0.
    for (const auto& [value, expected] : { std::pair{ 4.0f, 1 }, { 9.0f, 2 }, { 0.0f, 2 }, { 3.0f, 0 } })
    {
        rig.setFromHost (id::division, value);
        EXPECT_EQ (selector->getTargetIndex(), expected) << "division " << value;
        EXPECT_EQ (selector->getDisplayedPosition(), (float) expected) << "not on screen: no slide";
    }
}

TEST (ThreePositionSwitch, OpensAtItsPositionAndSlidesOnlyWhileMoving)
{
    FilterSwitchRig s (2.0f);
    EXPECT_EQ (s.selector->getDisplayedPosition(), 2.0f);
    EXPECT_FALSE (s.selector->isAnimating());

    s.window.paintAll();
    // A host change sets the target immediately, while the displayed position catches up through
    // timer ticks.
    s.rig.setFromHost (id::filterType, 0.0f);
    EXPECT_EQ (s.selector->getTargetIndex(), 0) << "the caption follows at once";
    EXPECT_TRUE (s.selector->isAnimating());

    // Ticked by hand: 2 + (0 - 2) x 0.25 = 1.5.
    s.selector->timerCallback();
    EXPECT_FLOAT_EQ (s.selector->getDisplayedPosition(), 1.5f) << "a quarter of the way per tick";

    // 2 x 0.75^n falls below 0.002 after 25 ticks.
    EXPECT_EQ (ticksToRest (*s.selector), 24);
    // The tick by hand and the 24 counted make 25. After 24 in all, about 0.00201 is left, just
    // over the threshold; the next tick leaves about 0.0015, and the thumb then lands on exactly
    // 0.
    EXPECT_EQ (s.selector->getDisplayedPosition(), 0.0f);
    EXPECT_EQ (runningTimers (s.window), 0);

    s.rig.setFromHost (id::filterType, 0.0f); // the host repeating the value: nothing to move
    EXPECT_FALSE (s.selector->isAnimating());
}

TEST (ThreePositionSwitch, AClickTakesTheFocusOnlyWhenTheWindowHasIt)
{
    for (const auto windowFocused : { false, true })
    {
        FilterSwitchRig s (0.0f);
        // The fake peer's flag decides whether the window counts as focused. The click must change
        // the value either way, but the switch may take keyboard focus only inside a window that
        // already has it, and must never ask the system for it.
        s.window.peer().focused = windowFocused;

        s.window.click ({ 20.0f, 50.0f });

        EXPECT_EQ (s.rig.plain (id::filterType), 2.0f);
        EXPECT_EQ (s.window.peer().focusGrabs, 0) << "the host keeps its focus";
        EXPECT_EQ (s.selector->hasKeyboardFocus (false), windowFocused);
    }
}

//==============================================================================
struct SlideRig
{
    // leftMeansOn tells which side stands for the value 1. The switch and the recorder are made
    // only after the start value is set, so the switch opens there and the recorder sees nothing
    // of the setup.
    SlideRig (const char* parameterId, const char* left, const char* right, bool leftMeansOn, float start)
        : id (parameterId)
    {
        rig.setFromHost (parameterId, start);
        rig.settleAndForgetUndo();
        slide = std::make_unique<ToggleSwitch> (
            rig.parameter (parameterId), left, right, theme::loadSwitchDrawable (theme::Graphic::switchTrack),
            theme::loadSwitchDrawable (theme::Graphic::switchThumb), &rig.undoManager(), leftMeansOn);
        gestures = std::make_unique<GestureRecorder> (rig.parameter (parameterId));
        window.addAndMakeVisible (*slide);
        // The width of 117 puts the middle at 58.5, which the click positions 58.4 and 58.6 in the
        // table below rely on.
        slide->setBounds (0, 0, 117, 22);
    }

    const char* id;
    ControlRig rig;
    HeadlessWindow window;
    std::unique_ptr<ToggleSwitch> slide;
    std::unique_ptr<GestureRecorder> gestures;
};

struct SlideClick
{
    const char* parameterId;
    bool leftMeansOn;
    float start;
    float x;
    float expected;
};

class SlideSwitchClick : public ::testing::TestWithParam<SlideClick>
{
};

const SlideClick slideClicks[] = {
    { id::sync, true, 0.0f, 10.0f, 1.0f },       // SYNC (left) turns sync on
    { id::sync, true, 1.0f, 100.0f, 0.0f },      // MS (right) turns it off
    { id::sync, true, 1.0f, 10.0f, 1.0f },       // the side already chosen: nothing
    { id::sync, true, 0.0f, 58.6f, 0.0f },       // just right of the middle (58.5) is MS
    { id::scSource, false, 0.0f, 100.0f, 1.0f }, // EXT (right) is the on value
    { id::scSource, false, 1.0f, 58.6f, 1.0f },
    { id::scSource, false, 1.0f, 58.4f, 0.0f }, // just left of the middle is INT
};

TEST_P (SlideSwitchClick, AClickPicksTheSideItLandsOn)
{
    const auto& c = GetParam();
    SlideRig s (c.parameterId, "L", "R", c.leftMeansOn, c.start);
    ControlInput input (*s.slide);

    input.click ({ c.x, 11.0f });

    EXPECT_EQ (s.rig.plain (c.parameterId), c.expected);
    // Left is lit when its meaning matches the value: for scSource at 0, leftMeansOn is false and
    // the value is off, so false == false gives left.
    EXPECT_EQ (s.slide->isLeftSelected(), c.leftMeansOn == (c.expected > 0.5f));
    const auto changes = c.expected != c.start ? 1 : 0;
    EXPECT_EQ (s.gestures->pairs(), changes);
    EXPECT_EQ (s.rig.undoSteps(), changes);
}

INSTANTIATE_TEST_SUITE_P (Clicks, SlideSwitchClick, ::testing::ValuesIn (slideClicks));

TEST (ToggleSwitch, IgnoresDrags)
{
    // Sync starts off, so the right side is chosen. The drags cross to the left, stay within the
    // left, and run past the right edge; the first two end where a click would turn sync on.
    for (const auto& [from, to] :
         { std::pair{ 100.0f, 10.0f }, { 10.0f, 10.0f + 30.0f }, { 100.0f, 300.0f } })
    {
        SlideRig s (id::sync, "SYNC", "MS", true, 0.0f);
        ControlInput input (*s.slide);

        input.drag ({ from, 11.0f }, { to, 11.0f });

        EXPECT_EQ (s.rig.plain (id::sync), 0.0f) << from << " to " << to;
        // Not even an empty gesture may reach the host.
        EXPECT_TRUE (s.gestures->events.empty());
    }
}

TEST (ToggleSwitch, IgnoresADragThatTheWindowReports)
{
    // Through JUCE's own mouse handling, which decides what counts as a drag.
    SlideRig s (id::sync, "SYNC", "MS", true, 0.0f);
    s.window.moveMouse ({ 100.0f, 11.0f });
    s.window.press ({ 100.0f, 11.0f });
    s.window.dragTo ({ 60.0f, 11.0f });
    s.window.dragTo ({ 10.0f, 11.0f });
    s.window.release ({ 10.0f, 11.0f });
    EXPECT_EQ (s.rig.plain (id::sync), 0.0f);

    // The same spot then takes a plain click, which shows that the drag was ignored for being a
    // drag and not for where it ended. The single pair counted below covers both.
    s.window.click ({ 10.0f, 11.0f });
    EXPECT_EQ (s.rig.plain (id::sync), 1.0f) << "a click there does choose SYNC";
    EXPECT_EQ (s.gestures->pairs(), 1);
}

TEST (ToggleSwitch, LightsTheCaptionOfTheParametersState)
{
    // Each temporary rig lives until the end of its full expression, so the switch is still alive
    // when it is asked.
    EXPECT_TRUE (SlideRig (id::sync, "SYNC", "MS", true, 1.0f).slide->isLeftSelected());
    EXPECT_FALSE (SlideRig (id::sync, "SYNC", "MS", true, 0.0f).slide->isLeftSelected());
    EXPECT_TRUE (SlideRig (id::scSource, "INT", "EXT", false, 0.0f).slide->isLeftSelected());
    EXPECT_FALSE (SlideRig (id::scSource, "INT", "EXT", false, 1.0f).slide->isLeftSelected());
}

struct SlideKey
{
    float start;
    int keyCode;
    float expected;
    bool handled;
};

class SlideSwitchKey : public ::testing::TestWithParam<SlideKey>
{
};

// Left and up choose the left side, right and down the right one, whatever was chosen before;
// space and return flip the side. With sync, left is 1, so the left key at 1 is handled without a
// change.
const SlideKey slideKeys[] = {
    { 0.0f, juce::KeyPress::leftKey, 1.0f, true },
    { 0.0f, juce::KeyPress::upKey, 1.0f, true },
    { 1.0f, juce::KeyPress::rightKey, 0.0f, true },
    { 1.0f, juce::KeyPress::downKey, 0.0f, true },
    { 1.0f, juce::KeyPress::leftKey, 1.0f, true },
    { 0.0f, juce::KeyPress::spaceKey, 1.0f, true },
    { 1.0f, juce::KeyPress::returnKey, 0.0f, true },
    { 0.0f, juce::KeyPress::homeKey, 0.0f, false },
    { 0.0f, 'x', 0.0f, false },
};

TEST_P (SlideSwitchKey, ChoosesOrFlipsASide)
{
    const auto& c = GetParam();
    SlideRig s (id::sync, "SYNC", "MS", true, c.start);
    ControlInput input (*s.slide);

    EXPECT_EQ (input.key (c.keyCode), c.handled);
    EXPECT_EQ (s.rig.plain (id::sync), c.expected);
    EXPECT_EQ (s.gestures->pairs(), c.expected != c.start ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P (Keys, SlideSwitchKey, ::testing::ValuesIn (slideKeys));

TEST (ToggleSwitch, OpensAtItsSideAndSlidesOnlyWhileMoving)
{
    SlideRig s (id::sync, "SYNC", "MS", true, 1.0f);
    EXPECT_EQ (s.slide->getAnimationPosition(), 1.0f);
    EXPECT_FALSE (s.slide->isAnimating());

    s.window.paintAll();
    s.rig.setFromHost (id::sync, 0.0f);
    EXPECT_FALSE (s.slide->isLeftSelected());
    EXPECT_TRUE (s.slide->isAnimating());
    s.slide->timerCallback();
    EXPECT_FLOAT_EQ (s.slide->getAnimationPosition(), 0.75f);

    // Above 0 rules out both a slide that never stops, which gives -1, and one that had already
    // ended.
    EXPECT_GT (ticksToRest (*s.slide), 0);
    EXPECT_EQ (s.slide->getAnimationPosition(), 0.0f);
    EXPECT_EQ (runningTimers (s.window), 0);

    // Off screen a change shows at once.
    s.slide->setVisible (false);
    s.rig.setFromHost (id::sync, 1.0f);
    EXPECT_EQ (s.slide->getAnimationPosition(), 1.0f);
    EXPECT_FALSE (s.slide->isAnimating());
}
} // namespace

namespace
{
//==============================================================================
TEST (ThreePositionSwitch, ADragEndsItsGestureWhenTheSwitchIsDisabledOrDestroyed)
{
    for (const auto destroy : { false, true })
    {
        FilterSwitchRig s (0.0f);
        ControlInput input (*s.selector);
        // The press is still held when the switch goes away, so the switch itself has to close the
        // gesture; otherwise the host would be left with one open.
        input.down ({ 20.0f, 13.6f });
        input.dragTo ({ 20.0f, 50.0f });

        if (destroy)
            s.selector.reset();
        else
            s.selector->setEnabled (false);

        EXPECT_EQ (s.gestures.pairs(), 1) << (destroy ? "destroyed" : "disabled");
        input.up(); // reaches nothing, or a disabled switch: no second end
        EXPECT_EQ (s.gestures.pairs(), 1);
        // Ending the gesture early keeps the value the drag had reached: y = 50 is nearest to the
        // last position.
        EXPECT_EQ (s.rig.plain (id::filterType), 2.0f);
    }
}

TEST (SwitchAccessibility, ScreenReadersReadTheChoiceAndPressLikeAClick)
{
    FilterSwitchRig filter (1.0f);
    SlideRig sync (id::sync, "SYNC", "MS", true, 1.0f);

    // The control is held by reference, so the rigs above must outlive the cases. Being declared
    // first, they are destroyed last.
    struct Case
    {
        juce::Component& control;
        std::unique_ptr<juce::AccessibilityHandler> handler;
        const char* title;
        const char* before;
        const char* after;
    };

    Case cases[] = { { *filter.selector, filter.selector->createAccessibilityHandler(), "HP / LP / NH", "LP",
                       "NH" },
                     { *sync.slide, sync.slide->createAccessibilityHandler(), "SYNC / MS", "SYNC", "MS" } };

    for (auto& [control, handler, title, before, after] : cases)
    {
        EXPECT_TRUE (control.getWantsKeyboardFocus()) << title;
        // The switch can take keyboard focus, but JUCE must not hand it over on a click by itself;
        // the switch decides that from the window's focus.
        EXPECT_FALSE (control.getMouseClickGrabsKeyboardFocus()) << title;

        EXPECT_EQ (handler->getTitle(), juce::String (title));
        // An assertion rather than an expectation, because the next line dereferences the pointer.
        ASSERT_NE (handler->getValueInterface(), nullptr);
        EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), juce::String (before));

        // Press moves on to the next choice: the filter goes from 1 to 2, and sync flips from 1 to
        // 0.
        ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
        EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), juce::String (after));
    }

    EXPECT_EQ (filter.gestures.pairs(), 1);
    EXPECT_EQ (sync.gestures->pairs(), 1);
    EXPECT_EQ (sync.rig.plain (id::sync), 0.0f);
}
} // namespace
