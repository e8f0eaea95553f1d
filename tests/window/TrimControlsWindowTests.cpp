// The trim, the lock-time handle and the tooltips in the built VST3's editor, in a real top-level
// window on an X server, driven by the server's own mouse events.

#include "window/HostedEditor.h"

namespace
{
using namespace kelvo::test;

class TrimControlsInTheHostedEditor : public HostedEditorTest<::testing::Test>
{
};

// The handle at rest (value 0) sits 50 units up-left of the lock button's centre (334, 246).
const juce::Point<float> handleAtRest{ 334.0f - 35.355f, 246.0f - 35.355f };

TEST_F (TrimControlsInTheHostedEditor, LockTimeHandleTurnsOnlyWhileTheLoopIsLocked)
{
    const auto from = host->onScreen (handleAtRest);
    const auto right = juce::Point<int> (juce::roundToInt (40.0f * canvasScale), 0);

    screen.drag (from, from + right);
    EXPECT_NEAR (host->plain ("lockTimeOffset", -25.0f, 25.0f), 0.0f, 0.01f) << "moved while unlocked";

    parameter (*host->plugin, "lock").setValueNotifyingHost (1.0f);
    pumpMessages (300);
    screen.drag (from, from + right);
    EXPECT_NEAR (host->plain ("lockTimeOffset", -25.0f, 25.0f), 10.0f, 0.6f)
        << "40 units to the right are +10";
}

TEST_F (TrimControlsInTheHostedEditor, TrimFollowsADragAndPropertyTipsShowOnHover)
{
    // The trim's thumb at 0 dB, and 5 units up: 4 dB.
    const auto thumb = host->onScreen ({ 316.0f + 11.5f, 349.0f + 33.0f });
    screen.drag (thumb, host->onScreen ({ 316.0f + 11.5f, 349.0f + 28.0f }));
    EXPECT_NEAR (host->plain ("inGain", -24.0f, 12.0f), 4.0f, 0.35f);

    // The sidechain source switch carries its tip as a component property.
    const auto overSwitch = host->onScreen ({ 322.0f, 315.0f });
    screen.moveTo (overSwitch.translated (-30, 0));
    pumpMessages (100);
    screen.moveTo (overSwitch);
    pumpMessages (1300);

    // The box's fill just inside its top edge, beside and below the pointer.
    const auto box = screen.grab ({ overSwitch.x + 12 + 20, overSwitch.y + 18 + 2, 1, 1 });
    EXPECT_EQ (box.getPixelAt (0, 0).getARGB(), 0xff222628u);
}
} // namespace
