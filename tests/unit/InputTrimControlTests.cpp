/*
 * Drives the vertical input trim with simulated pointer, wheel and key input and checks the
 * parameter, the gestures a host records and the painted value line. The trim gets the rig's state
 * in its constructor and binds itself, so BoundTrim only sizes it, sets a start value and clears
 * the records of that setup. The pixel positions used throughout follow from a track of 45 pixels
 * for -24 to +12 dB, or 0.8 dB per pixel, which puts 0 dB at y 33.
 */
#include "controls/InputTrimControl.h"
#include "controls/KelvoLookAndFeel.h"
#include "processor/ParameterIds.h"
#include "support/ControlInput.h"
#include "unit/SliderActionCases.h"

#include <gtest/gtest.h>

namespace
{
using kelvo::test::ControlInput;
using kelvo::test::ControlRig;
using kelvo::test::GestureRecorder;
using vantrel::InputTrimControl;

/** The trim as the editor builds it (it binds itself), with what a host sees of "inGain". */
struct BoundTrim
{
    ControlRig rig;
    InputTrimControl trim{ rig.state(), juce::Font (10.0f) };
    GestureRecorder host{ rig.parameter (kelvo::id::inGain) };
    ControlInput input{ trim };

    explicit BoundTrim (float start = 0.0f)
    {
        trim.setBounds (0, 0, 25, 84);
        trim.setVisible (true);
        rig.setFromHost (kelvo::id::inGain, start);
        rig.settleAndForgetUndo();
        host.clear();
    }

    float value() const { return rig.plain (kelvo::id::inGain); }
};

TEST (InputTrim, ValueTextHasOneDecimalAndAPlusOnlyAboveZero)
{
    // The sign follows the rounded text and not the raw number: -0.04 rounds to zero and must not
    // appear as -0.0.
    const std::pair<double, const char*> cases[] = {
        { 3.5, "+3.5" },    { -6.0, "-6.0" }, { 0.0, "0.0" },   { 12.0, "+12.0" },
        { -24.0, "-24.0" }, { 0.1, "+0.1" },  { -0.1, "-0.1" }, { -0.04, "0.0" },
    };
    for (const auto& [decibels, text] : cases)
        EXPECT_EQ (InputTrimControl::valueText (decibels), juce::String (text)) << decibels;
}

TEST (InputTrim, BindsItselfToInputGainAndIsLabelled)
{
    BoundTrim t;
    // The value is changed from the host side, so the slider can only show -7.5 if the trim has
    // bound itself to this parameter.
    t.rig.setFromHost (kelvo::id::inGain, -7.5f);
    EXPECT_DOUBLE_EQ (t.trim.getValue(), -7.5);
    EXPECT_EQ (t.trim.getComponentID(), "inGain");
    EXPECT_EQ (t.trim.getTitle(), "Input gain");
    EXPECT_TRUE (t.trim.getWantsKeyboardFocus());
    EXPECT_FALSE (t.trim.getMouseClickGrabsKeyboardFocus()) << "a click would take the focus from the host";
    EXPECT_TRUE (t.trim.getTooltip().startsWith ("Input gain before processing."));
}

TEST (InputTrim, EachUserActionIsOneGestureAndOneUndoStep)
{
    using Action = kelvo::test::SliderAction<BoundTrim>;
    // Drags start at y 33, on the thumb at 0 dB. Double-click starts at 6 dB, where the thumb is
    // at 25.5, and must lower the value; Alt-click starts at -9 dB and must raise it.
    const Action actions[] = {
        { "drag up", 0.0f,
          [] (BoundTrim& t) {
              t.input.drag ({ 12, 33 }, { 12, 20 }, 9);
          },
          1 },
        { "drag down", 0.0f,
          [] (BoundTrim& t) {
              t.input.drag ({ 12, 33 }, { 12, 50 }, 3);
          },
          -1 },
        { "click on the track, away from the thumb", 0.0f,
          [] (BoundTrim& t) {
              // The thumb is 27 pixels away at y 33. A click here must not make the value jump to
              // the pointer, and must leave the parameter unchanged.
              t.input.click ({ 12, 60 });
          },
          0 },
        { "wheel up", 0.0f,
          [] (BoundTrim& t) {
              t.input.wheel ({ 12, 33 }, 0.25f);
          },
          1 },
        { "wheel with no delta", 0.0f,
          [] (BoundTrim& t) {
              t.input.wheel ({ 12, 33 }, 0.0f);
          },
          0 },
        { "up arrow", 0.0f, [] (BoundTrim& t) { EXPECT_TRUE (t.input.key (juce::KeyPress::upKey)); }, 1 },
        { "down arrow", 0.0f, [] (BoundTrim& t) { EXPECT_TRUE (t.input.key (juce::KeyPress::downKey)); },
          -1 },
        { "double-click", 6.0f,
          [] (BoundTrim& t) {
              t.input.doubleClick ({ 12, 25 });
          },
          -1, true },
        { "Alt-click", -9.0f,
          [] (BoundTrim& t) {
              t.input.click ({ 12, 40 }, ControlInput::leftWith (juce::ModifierKeys::altModifier));
          },
          1, true },
    };

    kelvo::test::expectOneGesturePerAction<BoundTrim> (actions, 0.05f, [] (BoundTrim&, const Action&) {});
}

TEST (InputTrim, ADragIsOneGestureHoweverManyMoves)
{
    BoundTrim t;
    // The 23 pixels would be worth 18.4 dB, more than the 12 dB left above zero, so the end of the
    // range is reached during the drag.
    t.input.drag ({ 12, 33 }, { 12, 10 }, 30);
    EXPECT_EQ (t.host.pairs(), 1);
    EXPECT_GT (t.host.changesPerGesture().front(), 1);
    EXPECT_FLOAT_EQ (t.value(), 12.0f) << "the drag stops at the top of the range";
}

TEST (InputTrim, ThumbFollowsThePointer)
{
    BoundTrim t;
    t.input.drag ({ 12, 33 }, { 12, 28 }, 5);
    EXPECT_NEAR (t.value(), 4.0f, 0.05f) << "five pixels of a 45-pixel track for 36 dB";
}

TEST (InputTrim, ShiftDragMovesLessThanAPlainDrag)
{
    BoundTrim plain, fine;
    // The plain drag covers 10 pixels, about 8 dB. The Shift drag covers 200 pixels and must still
    // end lower, yet above zero, so the fine mode has to be much slower without being dead.
    plain.input.drag ({ 12, 33 }, { 12, 23 }, 10);
    fine.input.drag ({ 12, 33 }, { 12, -167 }, 10, juce::ModifierKeys::shiftModifier);
    EXPECT_GT (fine.value(), 0.0f);
    EXPECT_LT (fine.value(), plain.value());
    EXPECT_EQ (fine.host.pairs(), 1);
}

/** Rows of the value line's column outside the thumb that carry the line's blue. */
int blueRowsOutsideThumb (float decibels)
{
    BoundTrim t (decibels);
    juce::Image image (juce::Image::ARGB, 25, 84, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        t.trim.paintEntireComponent (g, false);
    }

    // Same scale as the track: 0 dB gives y 33, 12 dB gives 18 and -24 dB gives 63.
    const auto thumbCentre = 63.0f - (decibels + 24.0f) / 36.0f * 45.0f;
    auto rows = 0;
    for (int y = 14; y < 68; ++y)
    {
        // Rows within 8 pixels of the thumb's centre are left out, so that its own colours are not
        // counted as part of the line.
        if (std::abs ((float) y + 0.5f - thumbCentre) < 8.0f)
            continue;
        const auto pixel = image.getPixelAt (11, y);
        // Blue has to exceed red by more than 30, which keeps grey parts of the track out of the
        // count.
        rows += pixel.getBlue() > pixel.getRed() + 30 ? 1 : 0;
    }
    return rows;
}

TEST (InputTrim, ValueLineRunsFromZeroDecibelsToTheThumb)
{
    // At 0 dB the line has no length. At 12 dB about 7 rows remain between the thumb's margin at y
    // 26 and zero at 33, and at -24 dB about 22 remain between 33 and 55, so both limits leave
    // some room for soft edges.
    EXPECT_EQ (blueRowsOutsideThumb (0.0f), 0);
    EXPECT_GT (blueRowsOutsideThumb (12.0f), 4);
    EXPECT_GT (blueRowsOutsideThumb (-24.0f), 15);
}
} // namespace
