// The switches and buttons in the built VST3's editor, in a real top-level window on an X server,
// clicked with the server's own mouse events: what a user's click reaches and changes.

#include "window/HostedEditor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace kelvo::test;

struct SwitchClick
{
    const char* name;
    const char* parameterId;
    float startValue;           // normalised, set before the click
    juce::Point<float> clickAt; // on the design canvas
    float expected;             // normalised, after it
};

class SwitchesInTheHostedEditor : public HostedEditorTest<::testing::TestWithParam<SwitchClick>>
{
};

class SwitchesInTheHostedEditorWindow : public HostedEditorTest<::testing::Test>
{
};

// Bounds from the editor's layout: selector (140, 368, 40, 65) with thumbs at 13.6 + 18.4 i, sync
// switch (24, 304, 117, 22), source switch (278, 304, 88, 22), lock button centred on (334, 246),
// mute toggle (375, 248.5) with its LED at (34.8, 13.6), jitter cell (439, 185, 41, 37), power chip
// (446, 9, 39, 27).
const SwitchClick switchClicks[] = {
    { "filter NH", "filterType", 0.0f, { 150.0f, 368.0f + 50.4f }, 1.0f },
    { "filter LP", "filterType", 0.0f, { 150.0f, 368.0f + 32.0f }, 0.5f },
    { "filter HP", "filterType", 1.0f, { 150.0f, 368.0f + 13.6f }, 0.0f },
    { "SYNC", "sync", 0.0f, { 24.0f + 15.0f, 315.0f }, 1.0f },
    { "MS", "sync", 1.0f, { 24.0f + 100.0f, 315.0f }, 0.0f },
    { "EXT", "scSource", 0.0f, { 278.0f + 78.0f, 315.0f }, 1.0f },
    { "lock", "lock", 0.0f, { 334.0f, 246.0f }, 1.0f },
    { "unlock", "lock", 1.0f, { 334.0f + 20.0f, 246.0f + 20.0f }, 0.0f },
    { "beside the lock face", "lock", 0.0f, { 334.0f + 36.0f, 246.0f + 36.0f }, 0.0f },
    { "mute source", "srcMute", 0.0f, { 375.0f + 34.8f, 248.5f + 13.6f }, 1.0f },
    { "jitter", "lockJitter", 0.0f, { 439.0f + 20.5f, 185.0f + 13.6f }, 1.0f },
    { "power off", "bypass", 0.0f, { 465.0f, 22.0f }, 1.0f },
};

TEST_P (SwitchesInTheHostedEditor, AClickChangesItsParameter)
{
    const auto& c = GetParam();

    auto& p = parameter (*host->plugin, c.parameterId);
    p.setValueNotifyingHost (c.startValue);
    pumpMessages (200);

    screen.moveTo (host->onScreen (c.clickAt));
    pumpMessages (100);
    screen.press (true);
    pumpMessages (80);
    screen.press (false);
    pumpUntil ([&] { return std::abs (p.getValue() - c.expected) < 1e-4f; });

    EXPECT_NEAR (p.getValue(), c.expected, 1e-4f) << c.name;
}

INSTANTIATE_TEST_SUITE_P (Clicks, SwitchesInTheHostedEditor, ::testing::ValuesIn (switchClicks),
                          [] (const ::testing::TestParamInfo<SwitchClick>& click)
                          { return juce::String (click.param.name).removeCharacters (" ").toStdString(); });

TEST_F (SwitchesInTheHostedEditorWindow, TheLockGlowsAndThePowerChipFlipsEvenWhenReleasedOffIt)
{
    // A point on the orb's face that no caption covers.
    const auto face = host->onScreen ({ 334.0f - 22.0f, 246.0f + 22.0f });
    const auto unlit = screen.grab ({ face.x, face.y, 1, 1 }).getPixelAt (0, 0);

    const auto litNow = [&] { return screen.grab ({ face.x, face.y, 1, 1 }).getPixelAt (0, 0); };
    parameter (*host->plugin, "lock").setValueNotifyingHost (1.0f);
    pumpUntil ([&] { return (int) litNow().getRed() - (int) litNow().getBlue() > 60; });
    pumpMessages (300); // the glow's 45 ms time constant has long settled
    const auto lit = litNow();
    EXPECT_LT (std::abs ((int) unlit.getRed() - (int) unlit.getBlue()), 12) << "unlit: a neutral grey";
    EXPECT_GT ((int) lit.getRed() - (int) lit.getBlue(), 60) << "lit: amber";

    auto& bypass = parameter (*host->plugin, "bypass");
    bypass.setValueNotifyingHost (0.0f);
    pumpMessages (100);
    const auto chip = host->onScreen ({ 465.0f, 22.0f });
    screen.drag (chip, chip + juce::Point<int> (-160, 140));
    pumpUntil ([&] { return bypass.getValue() > 0.5f; });
    EXPECT_EQ (bypass.getValue(), 1.0f) << "released far from the chip";
}
} // namespace
