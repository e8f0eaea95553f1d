// The LED toggles, the lock button, the power chip and the icon buttons, bound as the editor binds
// them and clicked through a window's own mouse handling, so that JUCE's hit testing and click
// detection decide what a click reaches.

#include "controls/BypassChip.h"
#include "controls/ControlAnimation.h"
#include "controls/IconButton.h"
#include "controls/KelvoJitterToggle.h"
#include "controls/LedToggle.h"
#include "controls/NaturalAmberLockButton.h"
#include "processor/ParameterIds.h"
#include "support/ControlInput.h"
#include "support/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace kelvo;
using namespace kelvo::test;

/** Lets a glow run in real time until its timer stops; false if it never does. */
bool glowToRest (juce::Timer& control)
{
    // Ticks the control by hand, since the tests run no message loop to fire its timer. The sleep
    // is needed because the glow measures real time. A hundred ticks of 17 ms bound the wait at
    // about 1.7 s, after which a timer still running counts as a failure.
    for (int tick = 0; tick < 100 && control.isTimerRunning(); ++tick)
    {
        juce::Thread::sleep (17);
        control.timerCallback();
    }
    return !control.isTimerRunning();
}

//==============================================================================
TEST (Glow, ApproachesItsTargetWithItsTimeConstantAndCountsAStallAsAtMost100ms)
{
    struct Step
    {
        double dt;
        float expected;
    };

    // Time constant 30 ms, from 0 towards 1: 1 - exp (-min (dt, 100) / 30).
    for (const auto [dt, expected] :
         { Step{ 0.0, 0.0f }, Step{ -50.0, 0.0f }, Step{ 30.0, 0.6321206f }, Step{ 100.0, 0.9643260f },
           Step{ 250.0, 0.9643260f }, Step{ 60000.0, 0.9643260f } })
    {
        // A fresh glow for each row, so every step starts from 0. One time constant gives 1 - exp
        // (-1) = 0.632. From 100 ms upwards the result stays at 1 - exp (-100 / 30) = 0.964, and a
        // clock that runs backwards counts as no time at all.
        animation::Glow glow (30.0);
        ASSERT_TRUE (glow.aimAt (1.0f, true, false, 1000.0));
        const auto moving = glow.tick (1000.0 + dt, true);
        EXPECT_NEAR (glow.level(), expected, 1e-5f) << "dt " << dt;
        // Still moving in every row, even the longest: 0.964 is further from the target than the
        // 0.005 at which a glow arrives.
        EXPECT_TRUE (moving);
    }
}

TEST (Glow, ArrivesAndStopsOrJumpsWhenNotOnScreen)
{
    animation::Glow glow (45.0);
    ASSERT_TRUE (glow.aimAt (1.0f, true, false, 0.0));
    // With a constant of 45 ms the distance left is 0.108 after 100 ms, 0.012 after 200 and 0.0013
    // after 300. Only the last is within 0.005, and there the level is set to the target itself,
    // which is why it can be compared exactly.
    EXPECT_TRUE (glow.tick (100.0, true));
    EXPECT_TRUE (glow.tick (200.0, true));
    EXPECT_FALSE (glow.tick (300.0, true)) << "within 0.005 of the target after 300 ms";
    EXPECT_EQ (glow.level(), 1.0f);

    // Off screen, aiming returns false and the level is already at its target, so the caller has
    // no timer to start.
    EXPECT_FALSE (glow.aimAt (0.0f, false, false, 300.0)) << "off screen: no animation";
    EXPECT_EQ (glow.level(), 0.0f);

    ASSERT_TRUE (glow.aimAt (1.0f, true, false, 400.0));
    EXPECT_FALSE (glow.tick (410.0, false)) << "hidden mid-way: snaps to the target";
    EXPECT_EQ (glow.level(), 1.0f);
}

//==============================================================================
struct LedRig
{
    LedRig()
    {
        window.addAndMakeVisible (toggle);
        toggle.setBounds (0, 0, 69, 34);
    }

    // Order matters here. The attachment is built from the rig and the toggle, so it comes after
    // both and is destroyed before them. These initialisers run ahead of the constructor's body,
    // so the toggle is already bound when it joins the window.
    ControlRig rig;
    HeadlessWindow window;
    LedToggle toggle{ "MUTE SOURCE" };
    std::unique_ptr<juce::ButtonParameterAttachment> attachment = rig.attach (toggle, id::srcMute);
    GestureRecorder gestures{ rig.parameter (id::srcMute) };
};

struct LedHit
{
    float x, y;
    bool hits;
};

class LedToggleHit : public ::testing::TestWithParam<LedHit>
{
};

// In design units: the LED's circle of radius 12 about (34.8, 13.6) and the caption strip
// 8 <= x < 61, 24 <= y < 33.
const LedHit ledHits[] = {
    { 34.8f, 13.6f, true },  { 34.8f, 2.5f, true },   { 46.7f, 13.6f, true }, { 47.0f, 13.6f, false },
    { 22.0f, 5.0f, false },  { 8.0f, 24.0f, true },   { 60.9f, 32.9f, true }, { 7.9f, 28.0f, false },
    { 61.0f, 28.0f, false }, { 30.0f, 33.0f, false }, { 2.0f, 2.0f, false },
};

// A width of 69 is one pixel per design unit, and the second pass doubles both sides. The circle
// ends at 34.8 + 12 = 46.8, so x = 46.7 must hit and 47.0 must miss at either size.
TEST_P (LedToggleHit, TakesClicksOnlyOnItsLedAndCaptionAtAnyWidth)
{
    const auto c = GetParam();

    for (const auto scale : { 1.0f, 2.0f })
    {
        LedToggle toggle ("PING PONG");
        toggle.setBounds (0, 0, juce::roundToInt (69.0f * scale), juce::roundToInt (41.0f * scale));
        // Hit testing takes whole pixels, so each point is mapped to the pixel that contains it:
        // 46.7 becomes pixel 46 at scale 1 and 93 at scale 2.
        EXPECT_EQ (toggle.hitTest ((int) std::floor (c.x * scale), (int) std::floor (c.y * scale)), c.hits)
            << c.x << ", " << c.y << " at scale " << scale;
    }
}

// Makes a separate test of each row, so a point that fails is reported on its own.
INSTANTIATE_TEST_SUITE_P (Points, LedToggleHit, ::testing::ValuesIn (ledHits));

TEST (LedToggle, AClickIsOneUndoableGesture)
{
    LedRig s;
    s.window.click ({ 34.0f, 13.0f });

    EXPECT_EQ (s.rig.plain (id::srcMute), 1.0f);
    // A begin and end pair around the change is what lets a host record the click as one edit.
    EXPECT_EQ (s.gestures.pairs(), 1);
    EXPECT_EQ (s.rig.undoSteps(), 1);

    s.window.click ({ 5.0f, 5.0f }); // off the LED and the caption: passes through
    EXPECT_EQ (s.rig.plain (id::srcMute), 1.0f);

    // Undo changes the parameter, and the attachment carries that back to the button, so both are
    // checked.
    ASSERT_TRUE (s.rig.undo());
    EXPECT_EQ (s.rig.plain (id::srcMute), 0.0f);
    EXPECT_FALSE (s.toggle.getToggleState());
}

TEST (LedToggle, GlowsOnScreenAndStopsAtRest)
{
    LedRig s;
    EXPECT_EQ (runningTimers (s.window), 0);

    // The window has to be painted first. A control not yet drawn has nothing to animate from and
    // would jump straight to its new level.
    s.window.paintAll();
    s.rig.setFromHost (id::srcMute, 1.0f);
    EXPECT_TRUE (s.toggle.isAnimating());
    EXPECT_LT (s.toggle.getLevel(), 1.0f);

    EXPECT_TRUE (glowToRest (s.toggle));
    EXPECT_EQ (s.toggle.getLevel(), 1.0f);
    // No timer may go on running once the glow is at rest, or an idle editor would keep waking up.
    EXPECT_EQ (runningTimers (s.window), 0);
}

TEST (LedToggle, HiddenWhileItChangesShowsTheNewStateAtOnce)
{
    struct Case
    {
        const char* name;
        bool hideBeforeTheChange;
    };

    // Covers both orders, as they end the glow at different places: a hidden toggle never starts
    // one, while a toggle hidden during the glow ends it at its next tick.
    for (const auto [name, hideFirst] :
         { Case{ "hidden, then changed", true }, Case{ "changed, then hidden", false } })
    {
        LedRig s;
        s.window.paintAll();
        if (hideFirst)
            s.toggle.setVisible (false);

        s.rig.setFromHost (id::srcMute, 1.0f);

        if (!hideFirst)
        {
            s.toggle.setVisible (false);
            s.toggle.timerCallback(); // the next tick finds it hidden
        }

        EXPECT_EQ (s.toggle.getLevel(), 1.0f) << name;
        EXPECT_FALSE (s.toggle.isAnimating()) << name;

        // Showing the toggle again must not replay the glow it missed.
        s.toggle.setVisible (true);
        EXPECT_EQ (s.toggle.getLevel(), 1.0f) << name;
    }
}

TEST (LedToggle, OpensAtItsState)
{
    ControlRig rig;
    // The parameter is on before the toggle exists, so the attachment switches the toggle on as it
    // is bound, with no paint in between.
    rig.setFromHost (id::pingPong, 1.0f);
    HeadlessWindow window;
    LedToggle toggle ("PING PONG");
    window.addAndMakeVisible (toggle);
    const auto attachment = rig.attach (toggle, id::pingPong);

    EXPECT_EQ (toggle.getLevel(), 1.0f) << "on screen but not yet painted: nothing to animate from";
    EXPECT_FALSE (toggle.isAnimating());
}

TEST (KelvoJitterToggle, CentresItsToggleAndPassesItsClicks)
{
    ControlRig rig;
    HeadlessWindow window;
    KelvoJitterToggle jitter;
    window.addAndMakeVisible (jitter);
    jitter.setBounds (100, 50, 41, 37);
    const auto attachment = rig.attach (jitter.getToggle(), id::lockJitter);

    // The toggle keeps its full width of 69 inside a parent only 41 wide, which puts its left edge
    // at (41 - 69) / 2 = -14 and lets it overhang equally on both sides.
    EXPECT_EQ (jitter.getToggle().getBounds(), juce::Rectangle<int> (-14, 0, 69, 37));

    // The parent's middle, 20.5, is 34.5 in the toggle's own coordinates once the overhang of 14
    // is added, which falls on the LED centred at 34.8.
    window.click ({ 100.0f + 20.5f, 50.0f + 13.6f });
    EXPECT_EQ (rig.plain (id::lockJitter), 1.0f);
}

//==============================================================================
struct LockRig
{
    // At the default size of 112 one design unit is one pixel.
    explicit LockRig (juce::Rectangle<int> bounds = { 0, 0, 112, 112 })
    {
        window.addAndMakeVisible (button);
        button.setBounds (bounds);
    }

    ControlRig rig;
    HeadlessWindow window;
    skin::NaturalAmberLockButton button;
    std::unique_ptr<juce::ButtonParameterAttachment> attachment = rig.attach (button, id::lock);
    GestureRecorder gestures{ rig.parameter (id::lock) };
};

struct LockClick
{
    juce::Rectangle<int> bounds;
    float distance; // from the centre, in design units
    float angle;
    bool locks;
};

class LockButtonClick : public ::testing::TestWithParam<LockClick>
{
};

// Distances sit just inside and just outside the radius of 45, in several directions. Angles are
// in radians, clockwise from the top, as JUCE measures points on a circumference.
const LockClick lockClicks[] = {
    { { 0, 0, 112, 112 }, 0.0f, 0.0f, true },
    { { 0, 0, 112, 112 }, 44.5f, 0.7f, true },
    { { 0, 0, 112, 112 }, 44.5f, 3.9f, true },
    { { 0, 0, 112, 112 }, 46.0f, 0.0f, false },
    { { 0, 0, 112, 112 }, 50.0f, 2.4f, false }, // inside the square, outside the face
    { { 0, 0, 112, 112 }, 54.0f, 5.5f, false },
    { { 0, 0, 224, 224 }, 44.5f, 1.0f, true }, // the 45-unit circle scales with the button
    { { 0, 0, 224, 224 }, 46.0f, 1.0f, false },
    { { 0, 0, 224, 112 }, 44.5f, 1.6f, true }, // a wide button keeps a centred circle
    { { 0, 0, 224, 112 }, 60.0f, 1.57f, false },
};

TEST_P (LockButtonClick, IgnoresClicksOutsideItsFortyFiveUnitCircle)
{
    const auto& c = GetParam();
    LockRig s (c.bounds);
    // The shorter side sets the unit, so 224 by 112 keeps it at 1 while 224 by 224 makes it 2. In
    // the wide button, 60 units at angle 1.57 is about (172, 56): well within the bounds, yet
    // outside the circle.
    const auto unit = (float) juce::jmin (c.bounds.getWidth(), c.bounds.getHeight()) / 112.0f;
    const auto centre = c.bounds.toFloat().getCentre();
    const auto at = centre.getPointOnCircumference (c.distance * unit, c.angle);

    s.window.click (at);

    EXPECT_EQ (s.rig.plain (id::lock), c.locks ? 1.0f : 0.0f);
    // A click that misses has to leave no trace: no change, no gesture for the host and no undo
    // step.
    EXPECT_EQ (s.gestures.pairs(), c.locks ? 1 : 0);
    EXPECT_EQ (s.rig.undoSteps(), c.locks ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P (Clicks, LockButtonClick, ::testing::ValuesIn (lockClicks));

TEST (NaturalAmberLockButton, GlowsUpOnScreenAndStopsAtRest)
{
    LockRig s;
    s.window.paintAll();
    s.rig.setFromHost (id::lock, 1.0f);
    EXPECT_TRUE (s.button.isAnimating());
    EXPECT_TRUE (glowToRest (s.button));
    EXPECT_EQ (s.button.getLevel(), 1.0f);
    EXPECT_EQ (runningTimers (s.window), 0);
}

// The smallest picture that can go through the greying, so that one colour in gives one colour
// out.
juce::Image onePixel (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 1, 1, true, juce::SoftwareImageType());
    image.setPixelAt (0, 0, colour);
    return image;
}

TEST (NaturalAmberLockButton, TurnsItsUnlitFaceToADarkNeutralGrey)
{
    struct Case
    {
        juce::uint32 source, expected;
    };

    // d = 74 a^5 + 31 a + 6 of the luminance a; blue two levels up; alpha kept.
    for (const auto& c :
         { Case{ 0xffffffff, 0xff6f6f71 }, Case{ 0xff000000, 0xff060608 }, Case{ 0xffff0000, 0xff0d0d0f },
           Case{ 0xff00ff00, 0xff2a2a2c }, Case{ 0xffe9a13b, 0xff242426 } })
    {
        const auto grey = skin::NaturalAmberLockButton::greyedCopy (onePixel (juce::Colour (c.source)));
        EXPECT_EQ (grey.getPixelAt (0, 0).getARGB(), c.expected) << std::hex << c.source;
    }

    const auto halfAlpha = skin::NaturalAmberLockButton::greyedCopy (onePixel (juce::Colour (0x80ffffff)));
    // At half alpha the premultiplied channels have only about half as many steps, so a colour
    // read back can be a few levels off. Red is therefore given a wider tolerance than alpha.
    EXPECT_NEAR (halfAlpha.getPixelAt (0, 0).getAlpha(), 0x80, 1);
    EXPECT_NEAR (halfAlpha.getPixelAt (0, 0).getRed(), 0x6f, 5) << "premultiplied storage rounds";
}

TEST (NaturalAmberLockButton, MakesTheUnlitFaceOncePerPicture)
{
    const auto lit = onePixel (juce::Colour (0xffe9a13b)).rescaled (64, 64);
    skin::NaturalAmberLockButton first, second;
    // With no unlit source given, the grey face is made from the lit picture.
    first.setImages (lit, {});
    // The copy has pixel data of its own, so the two buttons can share a grey face only if
    // pictures are matched by what they contain and not by which image object holds them.
    second.setImages (lit.createCopy(), {});

    ASSERT_TRUE (first.getUnlitImage().isValid());
    EXPECT_EQ (first.getUnlitImage().getPixelAt (10, 10).getARGB(), 0xff242426)
        << "greyed from the lit image";
    EXPECT_EQ (first.getUnlitImage().getPixelData(), second.getUnlitImage().getPixelData())
        << "a second editor with the same picture shares the grey face";

    skin::NaturalAmberLockButton own;
    own.setImages (lit, onePixel (juce::Colours::white));
    EXPECT_EQ (own.getUnlitImage().getPixelAt (0, 0).getARGB(), 0xff6f6f71) << "greyed from its own source";
}

TEST (NaturalAmberLockButton, BevelRingIsLitFromTheUpperLeft)
{
    const auto& ring = skin::NaturalAmberLockButton::getBevelRing().full();
    ASSERT_EQ (ring.getWidth(), 544);
    ASSERT_EQ (ring.getHeight(), 544);

    // At r = 52.6 units the ridge is steepest: alpha 0.22 exp (-1/2) = 0.133 on the diagonals.
    const auto pixelAt = [&ring] (float r, float dx, float dy)
    {
        // The ring is drawn at 4 pixels per design unit about its centre at 272, so its 544 pixels
        // cover 136 units. Dividing by the square root of 2 makes the diagonal step one unit long:
        // r = 52.6 towards the upper left lands at 272 - 148.8, pixel 123.
        const auto x = 272.0f + 4.0f * r * dx / std::sqrt (2.0f),
                   y = 272.0f + 4.0f * r * dy / std::sqrt (2.0f);
        return ring.getPixelAt ((int) x, (int) y);
    };

    const auto upperLeft = pixelAt (52.6f, -1.0f, -1.0f), lowerRight = pixelAt (52.6f, 1.0f, 1.0f);
    // An alpha of 0.133 is 34 out of 255. Both diagonals have the same strength and differ only in
    // colour, a near-white highlight here and a near-black shadow opposite.
    EXPECT_NEAR (upperLeft.getAlpha(), 34, 2);
    EXPECT_GT (upperLeft.getBrightness(), 0.9f);
    EXPECT_NEAR (lowerRight.getAlpha(), 34, 2);
    EXPECT_LT (lowerRight.getBrightness(), 0.1f);

    EXPECT_EQ (pixelAt (52.6f, 1.0f, -1.0f).getAlpha(), 0) << "no slope towards the light across it";
    EXPECT_EQ (pixelAt (40.0f, -1.0f, -1.0f).getAlpha(), 0) << "inside the ring";
    EXPECT_EQ (ring.getPixelAt (0, 0).getAlpha(), 0);
}

//==============================================================================
struct ChipRig
{
    ChipRig()
    {
        chip.bindTo (rig.parameter (id::bypass), &rig.undoManager());
        chip.setBounds (0, 0, 39, 27);
        // Drops whatever was recorded during binding, so that the tests count gestures from zero.
        gestures.clear();
    }

    ControlRig rig;
    // Comes before the chip because it is passed to the chip's constructor, and so it also
    // outlives the chip.
    kelvo::LookAndFeel look;
    BypassChip chip{ look };
    GestureRecorder gestures{ rig.parameter (id::bypass) };
};

TEST (BypassChip, TogglesOnEveryMouseUpEvenOffTheChip)
{
    ChipRig s;
    ControlInput input (s.chip);

    input.click ({ 20.0f, 13.0f });
    EXPECT_TRUE (s.chip.isBypassed());
    // The rig is settled between gestures, and each of the three is then expected to be an undo
    // step of its own.
    s.rig.settle();
    input.drag ({ 20.0f, 13.0f }, { 200.0f, 90.0f }); // slid off before the release
    EXPECT_FALSE (s.chip.isBypassed());
    s.rig.settle();
    input.drag ({ 20.0f, 13.0f }, { -50.0f, 13.0f });
    EXPECT_TRUE (s.chip.isBypassed());

    EXPECT_EQ (s.rig.plain (id::bypass), 1.0f);
    EXPECT_EQ (s.gestures.pairs(), 3);
    EXPECT_EQ (s.rig.undoSteps(), 3);

    // One undo takes back the last release alone, leaving the chip as the second gesture left it.
    ASSERT_TRUE (s.rig.undo());
    EXPECT_FALSE (s.chip.isBypassed());
}

TEST (BypassChip, SpaceAndReturnFlipIt)
{
    struct Case
    {
        int keyCode;
        bool handled;
    };

    ChipRig s;
    ControlInput input (s.chip);
    auto expected = false;

    for (const auto [keyCode, handled] :
         { Case{ juce::KeyPress::spaceKey, true }, Case{ juce::KeyPress::returnKey, true },
           Case{ 'x', false }, Case{ juce::KeyPress::upKey, false } })
    {
        EXPECT_EQ (input.key (keyCode), handled);
        // Comparing the two flags flips the expectation only when the key was handled. The rows so
        // expect true, false, false, false, and the two keys that are not handled must leave the
        // state as it was.
        expected = expected != handled;
        EXPECT_EQ (s.chip.isBypassed(), expected) << keyCode;
    }
    EXPECT_EQ (s.gestures.pairs(), 2);
}

TEST (BypassChip, ScreenReadersSeeAPowerSwitchThatIsOnWhileTheEffectRuns)
{
    ChipRig s;
    const auto handler = s.chip.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::toggleButton);
    EXPECT_EQ (handler->getTitle(), "Power");
    // Checked stands for the effect running, the inverse of the bypass parameter.
    EXPECT_TRUE (handler->getCurrentState().isChecked());

    // The press action goes the same way as a click and makes one gesture. The same handler then
    // reports the new state, so it reads the state when asked and does not keep the one it was
    // created with.
    ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_TRUE (s.chip.isBypassed());
    EXPECT_FALSE (handler->getCurrentState().isChecked());
    EXPECT_EQ (s.gestures.pairs(), 1);
}

TEST (BypassChip, FollowsTheHost)
{
    ChipRig s;
    s.rig.setFromHost (id::bypass, 1.0f);
    EXPECT_TRUE (s.chip.isBypassed());
    // A change that comes from the host must not be sent back to it as a gesture of the user.
    EXPECT_EQ (s.gestures.pairs(), 0);
}

//==============================================================================
TEST (SwitchesAndButtons, NoneTakesTheFocusFromTheHostOnAClick)
{
    ControlRig rig;
    HeadlessWindow window;
    kelvo::LookAndFeel look;

    LedToggle led ("MUTE SOURCE");
    skin::NaturalAmberLockButton lock;
    BypassChip chip (look);
    IconButton undo ("undo");
    // The icon button has no parameter behind it, so its click is counted through its callback.
    int undoClicks = 0;
    undo.onClick = [&undoClicks] { ++undoClicks; };

    const auto ledAttachment = rig.attach (led, id::srcMute);
    const auto lockAttachment = rig.attach (lock, id::lock);
    chip.bindTo (rig.parameter (id::bypass), &rig.undoManager());

    // Bounds and click points are in window coordinates. The four rectangles do not overlap, since
    // all the controls stay in the window together and each click must reach just one of them.
    struct Placed
    {
        juce::Component* control;
        juce::Rectangle<int> bounds;
        juce::Point<float> clickAt;
        const char* title;
    };

    for (const auto& [control, bounds, at, title] :
         { Placed{ &led, { 0, 0, 69, 34 }, { 34.0f, 13.0f }, "MUTE SOURCE" },
           Placed{ &lock, { 100, 0, 112, 112 }, { 156.0f, 56.0f }, "LOCK" },
           Placed{ &chip, { 0, 150, 39, 27 }, { 20.0f, 160.0f }, "Power" },
           Placed{ &undo, { 50, 150, 30, 27 }, { 65.0f, 160.0f }, "undo" } })
    {
        window.addAndMakeVisible (*control);
        control->setBounds (bounds);
        EXPECT_EQ (control->getTitle(), juce::String (title));
        window.click (at);
        // The argument makes the check cover the control's children too.
        EXPECT_FALSE (control->hasKeyboardFocus (true)) << title;
    }

    EXPECT_EQ (window.peer().focusGrabs, 0);
    // These four checks show that the clicks arrived. Without them the focus checks would also
    // pass if every click had missed its control.
    EXPECT_EQ (rig.plain (id::srcMute), 1.0f);
    EXPECT_EQ (rig.plain (id::lock), 1.0f);
    EXPECT_EQ (rig.plain (id::bypass), 1.0f);
    EXPECT_EQ (undoClicks, 1);
}
} // namespace
