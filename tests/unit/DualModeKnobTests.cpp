/*
 * Drives the time knob with simulated mouse, wheel, keyboard and host input and checks what
 * reaches the two parameters it can edit, the delay in milliseconds and the tempo division.
 * TimeKnob joins a parameter state, the knob, a gesture recorder for each parameter and the input
 * source; its setup ends by clearing the recorders and the undo history, so that later counts come
 * from the test's own actions. A table covers single actions, and separate tests cover mode
 * changes, deletion and disabling in mid-drag. The drawing tests replace the knob's painters to
 * see when and with what they are called.
 */
#include "controls/DualModeKnob.h"
#include "controls/TimeKnobLook.h"
#include "processor/ParameterIds.h"
#include "support/ControlInput.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using kelvo::test::ControlInput;
using kelvo::test::ControlRig;
using kelvo::test::GestureRecorder;
namespace id = kelvo::id;

constexpr float startMs = 100.0f; // a quarter of the way round, so that drags either way stay in range
// Divisions run from 0 to 10, so index 3 is 0.3 normalised and one step is 0.1.
constexpr float startDivision = 3.0f;
const juce::Point<float> centre{ 62.0f, 62.0f };

/** The time knob as the editor makes it, bound to a real parameter state, with what a host sees. */
struct TimeKnob
{
    // Members are initialised in this order and destroyed in reverse. The rig has to come first,
    // as the knob and the recorders are built on its parameters, and the input has to follow the
    // knob it acts on.
    ControlRig rig;
    std::unique_ptr<kelvo::DualModeKnob> knob = kelvo::createTimeKnob (rig.state(), &rig.undoManager());
    GestureRecorder ms{ rig.parameter (id::delayMs) };
    GestureRecorder division{ rig.parameter (id::division) };
    ControlInput input{ *knob };
    int valueChanges = 0;

    explicit TimeKnob (bool sync = false)
    {
        knob->setBounds (0, 0, 124, 124);
        knob->setVisible (true);
        // Installed before the host changes below, and not reset after them, so a knob that
        // reported host changes as the user's would leave the count above zero.
        knob->onValueChange = [this] { ++valueChanges; };
        rig.setFromHost (id::delayMs, startMs);
        rig.setFromHost (id::division, startDivision);
        // Comes last because it also wipes the events and undo steps left by the two starting
        // values above.
        setSync (sync);
    }

    // Switches the mode as a host would, then leaves a clean slate. In the middle of a drag this
    // would discard the gesture already recorded, so a test that needs that sets id::sync through
    // the rig.
    void setSync (bool on)
    {
        rig.setFromHost (id::sync, on ? 1.0f : 0.0f);
        rig.settleAndForgetUndo();
        ms.clear();
        division.clear();
    }

    float norm (const char* parameterId) const { return rig.parameter (parameterId).getValue(); }
    float msValue() const { return rig.plain (id::delayMs); }
    float divisionValue() const { return rig.plain (id::division); }
};

// One row of the action table. The name is more than a label: if it contains "double-click", the
// test expects the parameter's default instead of the result of expectedNorm.
struct KnobAction
{
    const char* name;
    bool sync;
    std::function<void (TimeKnob&)> perform;
    // Expected: the changed parameter's new normalised value as a function of its old one (nullptr: none
    // changes), and how many gesture pairs the host sees on the active parameter.
    std::function<float (float)> expectedNorm;
    int gestures;
};

// The expected values follow from a few rates. A drag moves 0.005 per pixel, with right and up
// counting as positive: 100 px up gives 0.5, while 40 px left and 40 px up cancel out. Shift makes
// it a quarter of that. A wheel turn is a fixed 0.02, or one division in sync mode, whatever the
// size of the vertical delta. Nine pixels in sync mode make 0.045, less than half a division step,
// so the value snaps back.
const std::vector<KnobAction>& knobActions()
{
    // The lambdas run when a test calls perform, so expectations inside them report under that
    // row's trace. A null expectedNorm can go with one gesture: pressing the button opens a
    // gesture even if the value ends where it began.
    static const std::vector<KnobAction> actions{
        { "drag up 100 px", false, [] (TimeKnob& k) { k.input.drag (centre, centre.translated (0, -100)); },
          [] (float n) { return n + 0.5f; }, 1 },
        { "drag right 50 px", false,
          [] (TimeKnob& k) { k.input.drag (centre, centre.translated (50, 0), 3); },
          [] (float n) { return n + 0.25f; }, 1 },
        { "drag down 30 px", false, [] (TimeKnob& k) { k.input.drag (centre, centre.translated (0, 30)); },
          [] (float n) { return n - 0.15f; }, 1 },
        { "drag up-left by equal amounts", false,
          [] (TimeKnob& k) { k.input.drag (centre, centre.translated (-40, -40), 10); }, nullptr, 1 },
        { "fine drag with Shift", false,
          [] (TimeKnob& k)
          { k.input.drag (centre, centre.translated (0, -100), 8, juce::ModifierKeys::shiftModifier); },
          [] (float n) { return n + 0.125f; }, 1 },
        { "drag past the end", false,
          [] (TimeKnob& k) { k.input.drag (centre, centre.translated (0, -900)); },
          [] (float) { return 1.0f; }, 1 },
        { "click in place", false, [] (TimeKnob& k) { k.input.click (centre); }, nullptr, 1 },
        { "wheel up", false, [] (TimeKnob& k) { k.input.wheel (centre, 0.3f); },
          [] (float n) { return n + 0.02f; }, 1 },
        { "wheel down", false, [] (TimeKnob& k) { k.input.wheel (centre, -0.05f); },
          [] (float n) { return n - 0.02f; }, 1 },
        { "wheel with no vertical delta", false, [] (TimeKnob& k) { k.input.wheel (centre, 0.0f, 0.7f); },
          nullptr, 0 },
        { "up arrow", false, [] (TimeKnob& k) { EXPECT_TRUE (k.input.key (juce::KeyPress::upKey)); },
          [] (float n) { return n + 0.005f; }, 1 },
        { "left arrow", false, [] (TimeKnob& k) { EXPECT_TRUE (k.input.key (juce::KeyPress::leftKey)); },
          [] (float n) { return n - 0.005f; }, 1 },
        { "a letter", false, [] (TimeKnob& k) { EXPECT_FALSE (k.input.key ('x')); }, nullptr, 0 },
        { "Return with no context handler", false,
          [] (TimeKnob& k) { EXPECT_FALSE (k.input.key (juce::KeyPress::returnKey)); }, nullptr, 0 },
        { "double-click", false, [] (TimeKnob& k) { k.input.doubleClick (centre); },
          [] (float) { return 0.0f; } /* replaced by the default below */, 3 },

        { "sync: drag right 40 px", true,
          [] (TimeKnob& k) { k.input.drag (centre, centre.translated (40, 0)); },
          [] (float n) { return n + 0.2f; }, 1 },
        { "sync: drag a little", true, [] (TimeKnob& k) { k.input.drag (centre, centre.translated (0, -9)); },
          nullptr, 1 },
        { "sync: wheel down", true, [] (TimeKnob& k) { k.input.wheel (centre, -1.0f); },
          [] (float n) { return n - 0.1f; }, 1 },
        { "sync: reversed wheel", true, [] (TimeKnob& k) { k.input.wheel (centre, -1.0f, 0.0f, true); },
          [] (float n) { return n + 0.1f; }, 1 },
        { "sync: right arrow", true,
          [] (TimeKnob& k) { EXPECT_TRUE (k.input.key (juce::KeyPress::rightKey)); },
          [] (float n) { return n + 0.1f; }, 1 },
        { "sync: down arrow", true, [] (TimeKnob& k) { EXPECT_TRUE (k.input.key (juce::KeyPress::downKey)); },
          [] (float n) { return n - 0.1f; }, 1 },
        { "sync: double-click", true, [] (TimeKnob& k) { k.input.doubleClick (centre); },
          [] (float) { return 0.0f; }, 3 },
    };
    return actions;
}

TEST (DualModeKnob, EachUserActionChangesTheParameterInForceAsGesturesTheHostSees)
{
    for (const auto& action : knobActions())
    {
        SCOPED_TRACE (action.name);
        TimeKnob k (action.sync);
        const auto* activeId = action.sync ? id::division : id::delayMs;
        const auto* otherId = action.sync ? id::delayMs : id::division;
        auto& active = action.sync ? k.division : k.ms;
        auto& other = action.sync ? k.ms : k.division;
        const auto before = k.norm (activeId), otherBefore = k.norm (otherId);
        // For these rows expectedNorm is never called; it is non-null just to mark the row as one
        // that changes the value.
        const auto isReset = juce::String (action.name).contains ("double-click");

        action.perform (k);

        const auto changes = action.expectedNorm != nullptr;
        if (changes)
        {
            const auto expected =
                isReset ? k.rig.parameter (activeId).getDefaultValue() : action.expectedNorm (before);
            // The parameter snaps to its interval (0.1 ms, whole divisions).
            EXPECT_NEAR (k.norm (activeId), expected, action.sync ? 1e-6 : 2e-4);
        }
        else
        {
            EXPECT_EQ (k.norm (activeId), before);
        }

        EXPECT_EQ (k.norm (otherId), otherBefore) << "the other time parameter is left alone";
        EXPECT_TRUE (other.events.empty());
        EXPECT_EQ (active.pairs(), action.gestures);
        EXPECT_EQ (active.changesOutsideGestures(), 0);
        EXPECT_EQ (k.valueChanges > 0, changes);
        // One undo step per changing action, even for the three gesture pairs of a double-click,
        // so a single undo brings the old value back.
        EXPECT_EQ (k.rig.undoSteps(), changes ? 1 : 0);

        if (changes)
        {
            ASSERT_TRUE (k.rig.undo());
            EXPECT_FLOAT_EQ (k.norm (activeId), before);
            EXPECT_FLOAT_EQ (k.knob->getDisplayedPosition(), before) << "the knob shows the undone value";
        }
        // No timer may outlast the action, not even after a wheel turn or a key press, which have
        // no mouse-up to end them.
        EXPECT_EQ (kelvo::test::runningTimers (*k.knob), 0);
    }
}

TEST (DualModeKnob, DragIsOneGestureFromMouseDownToMouseUpHoweverManyMoves)
{
    TimeKnob k;
    k.input.down (centre);
    for (int dy = 1; dy <= 80; ++dy)
        k.input.dragTo (centre.translated (0.0f, (float) -dy));

    // Checked while the button is still down: the gesture is open, and the 80 one-pixel moves have
    // not closed it or begun another.
    EXPECT_EQ (k.ms.begins(), 1);
    EXPECT_EQ (k.ms.ends(), 0);
    k.input.up();

    EXPECT_EQ (k.ms.pairs(), 1);
    EXPECT_GT (k.ms.valueChanges(), 50);
    EXPECT_EQ (k.rig.undoSteps(), 1);
    ASSERT_TRUE (k.rig.undo());
    EXPECT_FLOAT_EQ (k.msValue(), startMs);
}

TEST (DualModeKnob, SyncSwitchedOnMidDragKeepsTheDragInMilliseconds)
{
    TimeKnob k;
    const auto startNorm = k.norm (id::delayMs);

    k.input.down (centre);
    k.input.dragTo (centre.translated (0, -20));
    // Goes through the rig and not setSync(), which would clear the gesture start that mouse-down
    // has just recorded.
    k.rig.setFromHost (id::sync, 1.0f);
    EXPECT_TRUE (k.knob->isSyncMode()) << "the display follows sync at once";
    // For the rest of the drag the mode shown and the parameter edited differ: isSyncMode() is
    // already true while the active parameter is still the milliseconds.
    EXPECT_EQ (&k.knob->getActiveParameter(), &k.rig.parameter (id::delayMs));
    k.input.dragTo (centre.translated (0, -60));
    k.input.up();

    // 60 px in total from mouse-down, 60 * 0.005 = 0.3, so the switch neither restarts the drag
    // nor changes its rate.
    EXPECT_NEAR (k.norm (id::delayMs), startNorm + 0.3f, 2e-4);
    EXPECT_FLOAT_EQ (k.divisionValue(), startDivision);
    EXPECT_TRUE (k.division.events.empty());
    EXPECT_EQ (k.ms.pairs(), 1) << "the gesture closes on the parameter it opened on";
    EXPECT_EQ (&k.knob->getActiveParameter(), &k.rig.parameter (id::division)) << "after mouse-up";

    // With the drag over, the next input edits the division: 3 becomes 4.
    EXPECT_TRUE (k.input.key (juce::KeyPress::upKey));
    EXPECT_FLOAT_EQ (k.divisionValue(), startDivision + 1.0f);
}

TEST (DualModeKnob, DoubleClickResetsOnlyTheParameterInForce)
{
    for (const auto sync : { false, true })
    {
        SCOPED_TRACE (sync ? "sync" : "milliseconds");
        TimeKnob k (sync);
        k.input.doubleClick (centre);

        EXPECT_FLOAT_EQ (k.divisionValue(), sync ? 5.0f : startDivision);
        EXPECT_FLOAT_EQ (k.msValue(), sync ? startMs : 375.0f);
        EXPECT_EQ (k.rig.undoSteps(), 1);
    }
}

TEST (DualModeKnob, ContextRequestsNameTheParameterInForceAndChangeNothing)
{
    for (const auto sync : { false, true })
    {
        SCOPED_TRACE (sync ? "sync" : "milliseconds");
        TimeKnob k (sync);
        std::vector<juce::RangedAudioParameter*> requests;
        k.knob->onContextRequest = [&] (juce::RangedAudioParameter& p) { requests.push_back (&p); };

        // With a handler installed, the right button makes a context request instead of starting a
        // drag, so the 50 px movement has no effect. Return makes the second request.
        k.input.down (centre, ControlInput::right());
        k.input.dragTo (centre.translated (0, -50));
        k.input.up();
        EXPECT_TRUE (k.input.key (juce::KeyPress::returnKey));

        auto* expected = &k.rig.parameter (sync ? id::division : id::delayMs);
        EXPECT_EQ (requests, (std::vector<juce::RangedAudioParameter*>{ expected, expected }));
        EXPECT_TRUE (k.ms.events.empty());
        EXPECT_TRUE (k.division.events.empty());
    }
}

TEST (DualModeKnob, RightDragWithoutAContextHandlerIsAnOrdinaryDrag)
{
    TimeKnob k;
    k.input.down (centre, ControlInput::right());
    k.input.dragTo (centre.translated (0, -40));
    k.input.up();

    EXPECT_GT (k.msValue(), startMs);
    EXPECT_EQ (k.ms.pairs(), 1);
}

TEST (DualModeKnob, ADeletedKnobClosesItsOpenGesture)
{
    TimeKnob k;
    k.input.down (centre);
    k.input.dragTo (centre.translated (0, -30));
    // The knob goes between mouse-down and mouse-up. The input was built on it, so nothing may be
    // sent through the input from here on.
    k.knob.reset();

    EXPECT_EQ (k.ms.pairs(), 1);
}

TEST (DualModeKnob, HostChangesMoveTheKnobWithoutReportingAUserChange)
{
    TimeKnob k;
    k.rig.setFromHost (id::delayMs, 4000.0f);
    EXPECT_FLOAT_EQ (k.knob->getDisplayedPosition(), 1.0f);
    k.rig.setFromHost (id::sync, 1.0f);
    EXPECT_FLOAT_EQ (k.knob->getDisplayedPosition(), startDivision / 10.0f);
    EXPECT_EQ (k.valueChanges, 0);
}

//==============================================================================
struct PaintProbe
{
    std::vector<float> bodyAngles;
    std::vector<std::pair<juce::Point<float>, float>> syncDots;

    // Swaps the knob's painters for ones that record their arguments and draw nothing, so pixels
    // in a painted image come from the knob's own drawing. The callbacks hold a pointer to this
    // probe, which must stay in place for as long as the knob may be painted.
    explicit PaintProbe (kelvo::DualModeKnob& knob)
    {
        knob.drawStaticLayer = nullptr;
        knob.drawBody = [this] (juce::Graphics&, juce::Rectangle<float>, const juce::Drawable*, float angle)
        { bodyAngles.push_back (angle); };
        knob.drawSyncDot = [this] (juce::Graphics&, juce::Point<float> c, float r) {
            syncDots.push_back ({ c, r });
        };
    }
};

// Starts from a transparent image of the knob's size, so alpha shows where something was drawn,
// and one pixel matches one unit of the knob's coordinates.
juce::Image paint (kelvo::DualModeKnob& knob)
{
    juce::Image image (juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    knob.paintEntireComponent (g, false);
    return image;
}

bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

TEST (DualModeKnob, MillisecondArcRunsFromTheStartToTheValue)
{
    struct Case
    {
        float ms;
        float angle;
        bool arc;
    };

    // These are the two ends of the range, about 135 degrees either side of the top. At 1 ms the
    // arc would end where it starts, so nothing is drawn.
    for (const auto& c : { Case{ 1.0f, -2.355499f, false }, Case{ 4000.0f, 2.355499f, true } })
    {
        SCOPED_TRACE (c.ms);
        TimeKnob k;
        PaintProbe probe (*k.knob);
        k.rig.setFromHost (id::delayMs, c.ms);

        const auto image = paint (*k.knob);
        ASSERT_EQ (probe.bodyAngles.size(), 1u);
        EXPECT_NEAR (probe.bodyAngles[0], c.angle, 1e-5);
        EXPECT_TRUE (probe.syncDots.empty());
        EXPECT_EQ (isBlank (image), !c.arc);

        if (c.arc) // a full sweep ends at lower right, 135 degrees from the top
        {
            // r is about 45.5 px. Angles run clockwise from the top and y grows downward, hence
            // sin for x and -cos for y: the end falls in pixel (94, 94), the start in (29, 94),
            // and the point straight below the centre, (62, 107), must stay clear.
            const auto r = 124.0f * 0.366699f;
            const auto end = centre + juce::Point<float> (std::sin (2.355499f), -std::cos (2.355499f)) * r;
            const auto start = centre + juce::Point<float> (-std::sin (2.355499f), -std::cos (2.355499f)) * r;
            EXPECT_GT (image.getPixelAt ((int) end.x, (int) end.y).getAlpha(), 128);
            EXPECT_GT (image.getPixelAt ((int) start.x, (int) start.y).getAlpha(), 128);
            EXPECT_EQ (image.getPixelAt (62, 62 + (int) r).getAlpha(), 0)
                << "no arc across the gap at the bottom";
        }
    }
}

TEST (DualModeKnob, SyncModeLightsTheDotOfTheDivisionAndDrawsNoArc)
{
    for (const auto index : { 0, 5, 10 })
    {
        SCOPED_TRACE (index);
        TimeKnob k (true);
        PaintProbe probe (*k.knob);
        k.rig.setFromHost (id::division, (float) index);

        EXPECT_TRUE (isBlank (paint (*k.knob))) << "no arc, only the painters";
        ASSERT_EQ (probe.syncDots.size(), 1u);
        const auto expected = kelvo::DualModeKnob::divisionDotPositions[(size_t) index] * 124.0f;
        EXPECT_NEAR (probe.syncDots[0].first.x, expected.x, 1e-3);
        EXPECT_NEAR (probe.syncDots[0].first.y, expected.y, 1e-3);
        EXPECT_NEAR (probe.syncDots[0].second, 124.0f * 0.054651f * 0.22f, 1e-4);
        // Ten steps share the sweep of 4.711 radians, so division 5 gives -2.3555 + 2.3555 = 0,
        // straight up.
        EXPECT_NEAR (probe.bodyAngles[0], -2.355499f + 4.710998f * (float) index / 10.0f, 1e-5);
    }
}

TEST (DualModeKnob, KnobIsPlacedInTheCentredSquareAndOnlyItsDiscTakesClicks)
{
    TimeKnob k;
    k.knob->setBounds (0, 0, 160, 124);
    // The square's side is the shorter one, 124, and it is centred: (160 - 124) / 2 = 18.
    EXPECT_EQ (k.knob->getKnobArea(), juce::Rectangle<float> (18.0f, 0.0f, 124.0f, 124.0f));
    EXPECT_TRUE (k.knob->hitTest (80, 62));
    // The centre is (80, 62). This point is 60 away from it, inside a disc of radius 62, while
    // (20, 3) lies in the square but about 84 away.
    EXPECT_TRUE (k.knob->hitTest (80, 2));
    EXPECT_FALSE (k.knob->hitTest (20, 3)) << "a corner of the square";
    EXPECT_FALSE (k.knob->hitTest (150, 62)) << "beside the square";
}

TEST (DualModeKnob, EditorKnobIsFocusableTitledAndNamedForTheScreen)
{
    TimeKnob k;
    EXPECT_EQ (k.knob->getTitle(), "Delay time");
    EXPECT_TRUE (k.knob->getWantsKeyboardFocus());
    EXPECT_FALSE (k.knob->showValueText);
    EXPECT_EQ (k.knob->getProperties()["kelvoScreenParameter"].toString(), "time");
}

TEST (DualModeKnob, FallbackDrawingShowsTheValueText)
{
    TimeKnob k;
    // Without these painters the knob falls back to its own drawing, which includes the value as
    // text when showValueText is on.
    k.knob->drawBody = nullptr;
    k.knob->drawSyncDot = nullptr;
    k.knob->showValueText = true;
    std::vector<float> formatted;
    k.knob->valueTextFormatter = [&] (const juce::RangedAudioParameter&, float v)
    {
        formatted.push_back (v);
        return juce::String (v);
    };

    EXPECT_FALSE (isBlank (paint (*k.knob)));
    // The formatter ran once for the one paint and got the plain value, 100, not the normalised
    // 0.25.
    EXPECT_EQ (formatted, std::vector<float>{ startMs });
}
} // namespace

namespace
{
TEST (DualModeKnob, StaticLayerIsRenderedOnceOutsidePaint)
{
    TimeKnob k;
    int staticPaints = 0;
    k.knob->drawStaticLayer = [&] (juce::Graphics& g, juce::Rectangle<float> area)
    {
        ++staticPaints;
        kelvo::drawTimeKnobDotRing (g, area);
    };

    // No layer is stored yet, so this paint calls the painter itself. renderPending() then draws
    // the stored layer, the second call, and the later paints reuse it.
    paint (*k.knob);
    EXPECT_EQ (staticPaints, 1);
    k.knob->getStaticLayer().renderPending();
    EXPECT_EQ (staticPaints, 2);

    k.rig.setFromHost (id::delayMs, 2000.0f);
    paint (*k.knob);
    paint (*k.knob);
    EXPECT_EQ (staticPaints, 2) << "a new value repaints the knob, not its scale";
    EXPECT_TRUE (k.knob->getStaticLayer().isReadyFor (k.knob->getKnobArea(), 1.0f));
}
} // namespace

namespace
{
TEST (DualModeKnob, DisabledKnobTakesNoInputAndDisablingEndsADrag)
{
    TimeKnob k;
    int requests = 0;
    // With a handler in place, a right click or Return would raise the count if the disabled knob
    // still listened.
    k.knob->onContextRequest = [&] (juce::RangedAudioParameter&) { ++requests; };
    k.knob->setEnabled (false);

    k.input.drag (centre, centre.translated (0, -50));
    k.input.wheel (centre, 1.0f);
    k.input.doubleClick (centre);
    k.input.click (centre, ControlInput::right());
    EXPECT_FALSE (k.input.key (juce::KeyPress::upKey));
    EXPECT_FALSE (k.input.key (juce::KeyPress::returnKey));

    EXPECT_FLOAT_EQ (k.msValue(), startMs);
    EXPECT_TRUE (k.ms.events.empty());
    EXPECT_EQ (requests, 0);
    EXPECT_EQ (k.valueChanges, 0);

    k.knob->setEnabled (true);
    const auto startNorm = k.norm (id::delayMs);
    k.input.down (centre);
    k.input.dragTo (centre.translated (0, -30));
    k.knob->setEnabled (false);
    EXPECT_EQ (k.ms.pairs(), 1) << "the host's gesture closes with the drag";
    // Movement after disabling is ignored although the button is still down: the value stays at 30
    // * 0.005 = 0.15 above the start, where 90 px would have given 0.45.
    k.input.dragTo (centre.translated (0, -90));
    k.input.up();

    EXPECT_EQ (k.ms.pairs(), 1);
    EXPECT_NEAR (k.norm (id::delayMs), startNorm + 0.15f, 2e-4);
}
} // namespace
