// Which parameter the screen shows: the one the pointer is over, the one the user changed, or the
// one a host automates, by the watch's rules.

#include "editor/EditorFixture.h"
#include "editor/ScreenReadout.h"

namespace
{
using namespace kelvo::test;

// Checks which parameter name the screen holds after host changes, pointer entry, preset loads and
// undo. The fixture keeps its own clock, which tick() advances and passes to the content, so a
// wait of 300 ms is simulated and not slept. The constructor opens the editor and ticks once to
// set the starting values. Host changes reach the screen at the next tick, so the tests change
// parameters, tick and then read the name, and changes made between two ticks count as
// simultaneous.
class ScreenFollow : public EditorFixture
{
protected:
    ScreenFollow()
    {
        openEditor();
        tick(); // the first tick sees the values as they are
    }

    // The current modifiers are a JUCE static, so a button held by one test would otherwise still
    // be down in the next.
    ~ScreenFollow() override { juce::ModifierKeys::currentModifiers = {}; }

    // The default step of 17 ms is close to one frame at 60 Hz.
    void tick (double advanceMs = 17.0)
    {
        now += advanceMs;
        content().tick (now);
    }

    juce::String screen() { return content().getScreenParameter(); }

    // Calls the content's handler directly with an event that names the component, so no real
    // pointer has to move.
    void hover (juce::Component& component)
    {
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                  0.0f, 0.0f, &component, &component, juce::Time::getCurrentTime(), {},
                                  juce::Time::getCurrentTime(), 0, false);
        content().mouseEnter (e);
    }

    double now = 1000.0;
};

TEST_F (ScreenFollow, AHostChangeOfOneParameterSelectsIt)
{
    setFromHost ("mix", 0.7f);
    tick();
    EXPECT_EQ (screen(), "mix");

    setFromHost ("delayMs", 500.0f);
    // 400 ms is past the 300 ms for which the screen holds on to mix.
    tick (400.0);
    EXPECT_EQ (screen(), "time") << "delayMs and division show as the time";
}

TEST_F (ScreenFollow, AHeldMouseButtonKeepsTheScreen)
{
    content().setScreenParameter ("feedback");
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::leftButtonModifier;

    setFromHost ("mix", 0.7f);
    tick();
    EXPECT_EQ (screen(), "feedback");
}

TEST_F (ScreenFollow, AContinuouslyAutomatedParameterKeepsTheScreenAgainstASecond)
{
    auto mixValue = 0.5f;
    // Each call gives a new value, so each tick sees mix change. After 31 calls it is at 0.81,
    // still inside its range.
    const auto automateMix = [&] { setFromHost ("mix", mixValue += 0.01f); };

    automateMix();
    tick();
    ASSERT_EQ (screen(), "mix");

    // Thirty ticks of 17 ms are 510 ms, longer than the 300 ms hold, so it is the ongoing
    // automation that keeps mix on the screen.
    for (int i = 0; i < 30; ++i)
    {
        automateMix();
        setFromHost ("width", 1.0f + 0.01f * (float) (i + 1));
        tick();
        EXPECT_EQ (screen(), "mix") << "tick " << i;
    }

    // Mix stops; width takes over once 300 ms have passed since the screen switched to mix.
    setFromHost ("width", 1.6f);
    tick (400.0);
    EXPECT_EQ (screen(), "width");
}

TEST_F (ScreenFollow, ASecondParameterWaitsThreeHundredMillisecondsBeforeTakingOver)
{
    setFromHost ("mix", 0.7f);
    tick();
    ASSERT_EQ (screen(), "mix");

    setFromHost ("width", 1.5f);
    tick (100.0);
    EXPECT_EQ (screen(), "mix");

    // The ticks add up: 100 + 250 = 350 ms since the switch to mix, which is past the hold.
    setFromHost ("width", 1.6f);
    tick (250.0);
    EXPECT_EQ (screen(), "width");
}

TEST_F (ScreenFollow, PresetLoadUndoAndInitNeverMoveIt)
{
    // Four changed parameters go into the preset, so INIT, the load and its undo each move several
    // at once.
    setFromHost ("feedback", 0.8f);
    setFromHost ("mix", 0.2f);
    setFromHost ("width", 0.5f);
    setFromHost ("lockSat", 0.5f);
    const auto preset = writeUserPreset ("Moved");
    content().refreshPresetList (processor.presetState.getPresetName());
    tick(); // three or more changes at once: no switch

    content().setScreenParameter ("scDuck");
    // The order counts: INIT resets the values, the load brings them back, and undo then takes the
    // load back.
    for (const auto& action :
         std::vector<std::function<void()>>{
             [&]
             {
                 // The selection is set silently, so presetChosen() runs once, by the explicit
                 // call.
                 content().getPresetCombo().setSelectedId (kelvo::PresetCombo::initItemId,
                                                           juce::dontSendNotification);
                 content().presetChosen();
             },
             [&]
             {
                 content().getPresetCombo().setSelectedId (kelvo::PresetCombo::firstPresetItemId,
                                                           juce::dontSendNotification);
                 content().presetChosen();
             },
             [&] { content().undo(); } })
    {
        settle();
        action();
        // Well past the 300 ms hold, so the hold cannot be what keeps the screen in place.
        tick (400.0);
        EXPECT_EQ (screen(), "scDuck");
    }
}

TEST_F (ScreenFollow, HoverSelectsTheControlsThatCarryAScreenNameAndNothingElse)
{
    hover (content().getLockTimeHandle());
    EXPECT_EQ (screen(), "lockTimeOffset");

    hover (content().knob ("width"));
    EXPECT_EQ (screen(), "width");

    // Neither of these two carries a screen name, so the width selected before them must remain.
    hover (content().getVisualizer());
    hover (*content().findChild ("SIDECHAIN"));
    EXPECT_EQ (screen(), "width");

    hover (content().getTimeKnob());
    EXPECT_EQ (screen(), "time");
}

TEST_F (ScreenFollow, TheReadoutFollowsTheScreenParameter)
{
    content().setScreenParameter ("width");
    EXPECT_EQ (content().getVisualizer().getReadout(), "1.000");

    setFromHost ("width", 1.25f);
    tick();
    EXPECT_EQ (content().getVisualizer().getReadout(), "1.250");
}

TEST_F (ScreenFollow, TheWatchCoversEveryScreenNameOnce)
{
    // The eleven knobs, the envelope slider and the lock-time handle.
    for (const auto& id : { "feedback", "mix", "width", "lockSat", "lockRing", "scDuck", "scAttack",
                            "scRelease", "filterHz", "filterRes", "outGain", "filterEnv", "lockTimeOffset" })
    {
        // setFromHost takes plain values, so 37% of the range is converted for each parameter
        // first.
        setFromHost (id, parameter (id).convertFrom0to1 (0.37f));
        tick (400.0);
        EXPECT_EQ (screen(), id);
    }
}
} // namespace
