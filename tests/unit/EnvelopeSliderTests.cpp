/*
 * Drives a compact slider bound to the filter envelope parameter with simulated mouse, wheel and
 * key input, then checks what the parameter, the host and the slider's own callback receive.
 * BoundEnvelope wires these together and clears the recorder after its own setup, so that a test
 * counts just the gestures it makes itself. User actions are listed in a table and run through a
 * shared helper, while the text, labelling and painting tests look at the slider directly.
 */
#include "controls/EnvelopeSlider.h"
#include "processor/ParameterIds.h"
#include "support/ControlInput.h"
#include "unit/SliderActionCases.h"

#include <gtest/gtest.h>

namespace
{
using kelvo::EnvelopeSlider;
using kelvo::test::ControlInput;
using kelvo::test::ControlRig;
using kelvo::test::GestureRecorder;

/** The envelope slider as the editor sets it up: compact, 100 x 38, bound to "filterEnv". */
struct BoundEnvelope
{
    ControlRig rig;
    EnvelopeSlider slider{ juce::Font (10.0f) };
    // Declared after the rig and the slider because members are destroyed in reverse order: the
    // attachment must let go of both while they still exist.
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    GestureRecorder host{ rig.parameter (kelvo::id::filterEnv) };
    ControlInput input{ slider };
    std::vector<double> userChanges;

    explicit BoundEnvelope (float start = 0.0f)
    {
        slider.setCompact (true);
        slider.setBounds (0, 0, 100, 38);
        slider.setVisible (true);
        attachment = rig.attach (slider, kelvo::id::filterEnv);
        slider.onUserChange = [this] (double v) { userChanges.push_back (v); };
        // The start value is set after the binding, so it reaches the slider as a host change
        // would. The two calls that follow keep it out of the recorded gestures and undo steps.
        rig.setFromHost (kelvo::id::filterEnv, start);
        rig.settleAndForgetUndo();
        host.clear();
    }

    float value() const { return rig.plain (kelvo::id::filterEnv); }

    /** The x of a value on the compact track (12 to 88). */
    static float xOf (float value) { return 12.0f + (value + 4.0f) / 8.0f * 76.0f; }
};

TEST (EnvelopeSlider, ValueTextIsZeroNearZeroElseTwoDecimals)
{
    // The values around zero fix the limit: 0.004 would round to 0.00 and shows a bare 0 without a
    // sign, while 0.01 is already written with two decimals.
    const std::pair<double, const char*> cases[] = {
        { 0.0, "0" },      { 0.004, "0" },   { -0.004, "0" },   { 0.25, "+0.25" },
        { -1.5, "-1.50" }, { 4.0, "+4.00" }, { -4.0, "-4.00" }, { 0.01, "+0.01" },
    };
    for (const auto& [amount, text] : cases)
        EXPECT_EQ (EnvelopeSlider::Appearance::valueText (amount), juce::String (text)) << amount;
}

TEST (EnvelopeSlider, IsLabelledAndLeavesTheHostsFocusAlone)
{
    EnvelopeSlider slider{ juce::Font (10.0f) };
    EXPECT_EQ (slider.getTitle(), "Filter envelope");
    EXPECT_TRUE (slider.getWantsKeyboardFocus());
    EXPECT_FALSE (slider.getMouseClickGrabsKeyboardFocus()) << "a click would take the focus from the host";
    EXPECT_TRUE (slider.getTooltip().startsWith ("Filter envelope: INT/EXT source"));
}

TEST (EnvelopeSlider, CompactTrackMapsClicksAcrossTheRange)
{
    const std::pair<float, float> cases[] = {
        { -4.0f, -4.0f }, { -2.0f, -2.0f }, { 0.0f, 0.0f }, { 3.0f, 3.0f }, { 5.0f, 4.0f }
    };
    for (const auto& [target, expected] : cases)
    {
        // One unit is 76 / 8 = 9.5 pixels, so 0 lies at x 50, and target 5 lands at 97.5, past the
        // track's end at 88, and must clamp to 4. Starting from 1 means no case can pass by
        // leaving the value alone.
        BoundEnvelope e (1.0f);
        e.input.click ({ BoundEnvelope::xOf (target), 16.0f });
        EXPECT_NEAR (e.value(), expected, 0.06f) << target;
    }
}

TEST (EnvelopeSlider, EachUserActionIsOneGestureAndOneUndoStep)
{
    using Action = kelvo::test::SliderAction<BoundEnvelope>;
    // The fields are name, start value, action and expected direction of change, where 0 means the
    // value must stay put. Double-click and Alt-click start at -1.5 and 2.5, so a return towards
    // zero has a direction to check.
    const Action actions[] = {
        { "drag right", 0.0f,
          [] (BoundEnvelope& e) {
              e.input.drag ({ e.xOf (0.0f), 16 }, { e.xOf (2.0f), 16 }, 12);
          },
          1 },
        { "drag left", 0.0f,
          [] (BoundEnvelope& e) {
              e.input.drag ({ e.xOf (0.0f), 16 }, { e.xOf (-3.0f), 16 }, 4);
          },
          -1 },
        { "click on the thumb", 0.0f,
          [] (BoundEnvelope& e) {
              e.input.click ({ e.xOf (0.0f), 16 });
          },
          0 },
        { "wheel up", 0.0f,
          [] (BoundEnvelope& e) {
              e.input.wheel ({ 50, 16 }, 0.25f);
          },
          1 },
        { "wheel with no delta", 0.0f,
          [] (BoundEnvelope& e) {
              e.input.wheel ({ 50, 16 }, 0.0f);
          },
          0 },
        { "right arrow", 0.0f,
          [] (BoundEnvelope& e) { EXPECT_TRUE (e.input.key (juce::KeyPress::rightKey)); }, 1 },
        { "down arrow", 0.0f, [] (BoundEnvelope& e) { EXPECT_TRUE (e.input.key (juce::KeyPress::downKey)); },
          -1 },
        { "double-click", -1.5f,
          [] (BoundEnvelope& e) {
              e.input.doubleClick ({ e.xOf (-1.5f), 16 });
          },
          1, true },
        { "Alt-click", 2.5f,
          [] (BoundEnvelope& e) {
              e.input.click ({ e.xOf (2.5f), 16 }, ControlInput::leftWith (juce::ModifierKeys::altModifier));
          },
          -1, true },
    };

    kelvo::test::expectOneGesturePerAction<BoundEnvelope> (
        actions, 0.005f,
        [] (BoundEnvelope& e, const Action& a)
        { EXPECT_EQ (e.userChanges.empty(), a.direction == 0) << a.name; });
}

TEST (EnvelopeSlider, ADragIsOneGestureHoweverManyMoves)
{
    BoundEnvelope e;
    // The pointer ends at x 140, beyond both the track and the 100-pixel component, so the value
    // has to stop at 4 while the moves still count as one gesture.
    e.input.drag ({ BoundEnvelope::xOf (0.0f), 16 }, { 140, 16 }, 25);
    EXPECT_EQ (e.host.pairs(), 1);
    EXPECT_GT (e.host.changesPerGesture().front(), 1);
    EXPECT_FLOAT_EQ (e.value(), 4.0f);
}

/** The reddest pixel of the "ENV" label: the label turns amber as the envelope moves the filter. */
int labelWarmth (float activity)
{
    BoundEnvelope e;
    e.slider.setActivity (activity);
    juce::Image image (juce::Image::ARGB, 100, 38, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        e.slider.paintEntireComponent (g, false);
    }

    // Red minus blue is about 0 for a grey pixel and large for an amber one; taking the maximum
    // lets a few lit pixels count among the background.
    auto warmth = 0;
    for (int y = 26; y < 36; ++y)
        for (int x = 30; x < 70; ++x)
        {
            const auto p = image.getPixelAt (x, y);
            warmth = juce::jmax (warmth, (int) p.getRed() - (int) p.getBlue());
        }
    return warmth;
}

TEST (EnvelopeSlider, LabelLightsUpWithActivity)
{
    EXPECT_LT (labelWarmth (0.0f), 10);
    EXPECT_GT (labelWarmth (1.0f), 60);
}
} // namespace
