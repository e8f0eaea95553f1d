// The time knob as a host meets it: the built VST3's editor in a real window, the knob worked by the
// X server's own mouse, and the host's view of the delay-time parameters (values and gestures).

#include "support/GestureRecorder.h"
#include "support/HostedPlugin.h"
#include "window/XScreen.h"

#include <gtest/gtest.h>

// After everything else: Xlib defines macros such as None.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace
{
using namespace kelvo::test;

constexpr float designWidth = 495.0f;
const juce::Point<float> knobCentre{ 82.0f, 246.0f }; // the time knob's place on the design canvas

/** One notch of the mouse wheel where the pointer is, as the X server sends it (buttons 4 and 5). */
void wheelNotch (bool up)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    const auto button = up ? 4u : 5u;
    XTestFakeButtonEvent (display, button, True, CurrentTime);
    XTestFakeButtonEvent (display, button, False, CurrentTime);
    XFlush (display);
    XCloseDisplay (display);
    pumpMessages (200);
}

/** The hosted plug-in with its editor open in a top-level window `sizeFactor` times its default size. */
struct OpenTimeKnob
{
    explicit OpenTimeKnob (float sizeFactor)
    {
        if (plugin == nullptr)
            return;

        plugin->prepareToPlay (48000.0, 512);
        editor = plugin->createEditorIfNeeded();
        if (editor == nullptr)
            return;

        window.setUsingNativeTitleBar (false);
        window.setTitleBarHeight (0);
        window.setContentNonOwned (editor, true);
        window.setTopLeftPosition (30, 30);
        window.setVisible (true);
        editor->setSize (juce::roundToInt (594.0f * sizeFactor), juce::roundToInt (548.0f * sizeFactor));
        pumpMessages (900);
    }

    ~OpenTimeKnob()
    {
        window.clearContentComponent();
        if (editor != nullptr)
        {
            plugin->editorBeingDeleted (editor);
            delete editor;
        }
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    float scale() const { return (float) editor->getWidth() / designWidth; }

    juce::Point<int> onScreen (juce::Point<float> design) const
    {
        return editor->getScreenBounds().getPosition() + (design * scale()).roundToInt();
    }

    juce::AudioProcessorParameter& param (const char* parameterId) const
    {
        return parameter (*plugin, parameterId);
    }

    int divisionIndex() const { return juce::roundToInt (param ("division").getValue() * 10.0f); }

    /** Two clicks in quick succession where the mouse is. */
    void doubleClick() const
    {
        for (int i = 0; i < 2; ++i)
        {
            screen.press (true);
            pumpMessages (30);
            screen.press (false);
            pumpMessages (30);
        }
        pumpMessages (200);
    }

    XScreen screen;
    std::unique_ptr<juce::AudioPluginInstance> plugin = loadVst3();
    juce::AudioProcessorEditor* editor = nullptr;
    juce::DocumentWindow window{ "Kelvo host", juce::Colours::black, 0, true };
};

class TimeKnobWindow : public ::testing::TestWithParam<float>
{
};

TEST_P (TimeKnobWindow, DragsWheelsAndResetsTheTimeInForceAsOneGestureEach)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display";

    OpenTimeKnob k (GetParam());
    ASSERT_TRUE (k.screen.isOpen());
    ASSERT_NE (k.editor, nullptr);

    k.param ("sync").setValueNotifyingHost (0.0f); // sync is on by default
    pumpMessages (300);
    GestureRecorder ms (k.param ("delayMs")), division (k.param ("division"));
    const auto centre = k.onScreen (knobCentre);

    // Milliseconds: 48 screen pixels up move the knob 48 / scale / 200 of its range.
    const auto msBefore = k.param ("delayMs").getValue();
    k.screen.drag (centre, centre.translated (0, -48));
    pumpUntil ([&] { return ms.ends() > 0; });
    EXPECT_NEAR (k.param ("delayMs").getValue(), msBefore + 48.0f / k.scale() / 200.0f, 0.006f);
    EXPECT_EQ (ms.pairs(), 1) << "one drag, one gesture";
    EXPECT_GT (ms.valueChanges(), 2);
    EXPECT_EQ (ms.changesOutsideGestures(), 0);
    EXPECT_TRUE (division.events.empty());

    // The host switches sync on: the knob now turns the division.
    k.param ("sync").setValueNotifyingHost (1.0f);
    pumpMessages (300);
    ms.clear();
    const auto msInSync = k.param ("delayMs").getValue();
    const auto divisionBefore = k.divisionIndex();
    k.screen.drag (centre, centre.translated (48, 0));
    pumpUntil ([&] { return division.ends() > 0; });
    EXPECT_EQ (k.divisionIndex(), divisionBefore + juce::roundToInt (48.0f / k.scale() / 20.0f));
    EXPECT_EQ (division.pairs(), 1);
    EXPECT_EQ (division.changesOutsideGestures(), 0);
    EXPECT_FLOAT_EQ (k.param ("delayMs").getValue(), msInSync);
    EXPECT_TRUE (ms.events.empty());

    // A wheel notch steps one division, as a gesture of its own.
    k.screen.moveTo (centre);
    pumpMessages (100);
    division.clear();
    const auto beforeWheel = k.divisionIndex();
    wheelNotch (false);
    pumpUntil ([&] { return division.ends() > 0; });
    EXPECT_EQ (k.divisionIndex(), beforeWheel - 1);
    EXPECT_EQ (division.pairs(), 1);

    // A double-click resets the division, not the milliseconds.
    pumpMessages (500); // apart from the drag's release, so that the clicks start a new double-click
    k.doubleClick();
    pumpUntil ([&] { return k.divisionIndex() == 5; });
    EXPECT_EQ (k.divisionIndex(), 5);
    EXPECT_FLOAT_EQ (k.param ("delayMs").getValue(), msInSync);
    EXPECT_EQ (division.changesOutsideGestures(), 0);

    const auto shot = k.screen.grab (
        juce::Rectangle<int> (k.onScreen ({ 14.0f, 178.0f }), k.onScreen ({ 150.0f, 314.0f })));
    EXPECT_GT (distinctColours (shot, 1), 40);
    EXPECT_TRUE (writePng (shot, juce::File (KELVO_SCREENSHOT_DIR)
                                     .getChildFile ("time-knob@" + juce::String (GetParam(), 1) + ".png")));
}

INSTANTIATE_TEST_SUITE_P (Sizes, TimeKnobWindow, ::testing::Values (1.0f, 2.0f),
                          [] (const auto& testCase)
                          { return "Scale" + std::to_string ((int) testCase.param) + "x"; });
} // namespace
