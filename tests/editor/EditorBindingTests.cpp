// Every control is bound to its parameter, both ways, and a change made in the editor is one
// undo step.

#include "editor/EditorFixture.h"
#include "editor/EditorLayout.h"
#include "editor/ScreenReadout.h"

namespace
{
using namespace kelvo::test;

// Drives both ends of each binding on an in-process editor: setFromHost changes the parameter and
// the control is read once messages have run, then the control is changed with a synchronous
// notification and the parameter is read. Knob cases come from the layout table, while toggles and
// labels use the plain fixture. Each test calls openEditor first, because content() dereferences
// the editor pointer.
class KnobBinding : public EditorFixture, public ::testing::WithParamInterface<layout::Knob>
{
};

TEST_P (KnobBinding, FollowsTheHostAndChangesTheParameterAsOneUndoStep)
{
    const auto& spec = GetParam();
    openEditor();
    auto& knob = content().knob (spec.parameterId);
    auto& p = parameter (spec.parameterId);

    EXPECT_EQ (knob.getName(), spec.parameterId);
    EXPECT_EQ (knob.getTitle(), p.getName (64)) << "screen readers name the knob after its parameter";
    EXPECT_EQ (knob.getProperties()[screen::property].toString(), spec.parameterId);
    EXPECT_EQ (knob.getBounds(), spec.bounds);
    EXPECT_EQ (knob.findColour (juce::Slider::rotarySliderFillColourId), juce::Colour (spec.fillColour));

    const auto hostValue = p.convertFrom0to1 (0.3f);
    setFromHost (spec.parameterId, hostValue);
    pumpMessages (30); // attachments follow the parameter asynchronously
    // The tolerance is 0.1 % of the value plus a fixed 0.001, so a value at or near zero still has
    // some room; 300 allows 0.301.
    EXPECT_NEAR (knob.getValue(), hostValue, std::abs (hostValue) * 1e-3 + 1e-3);
    // Drops the host's change from the history, so the count below covers the knob's change alone
    // and undo lands on hostValue.
    forgetUndo();

    const auto userValue = p.convertFrom0to1 (0.7f);
    knob.setValue (userValue, juce::sendNotificationSync);
    // copyState flushes pending parameter values into the state tree, where the undo manager
    // records them; without it the step might not be there to count yet.
    settle();
    EXPECT_NEAR (p.convertFrom0to1 (p.getValue()), userValue, std::abs (userValue) * 1e-3 + 1e-3);
    EXPECT_EQ (processor.undoManager.getUndoDescriptions().size(), 1);

    content().undo();
    EXPECT_NEAR (p.convertFrom0to1 (p.getValue()), hostValue, std::abs (hostValue) * 1e-3 + 1e-3);
}

INSTANTIATE_TEST_SUITE_P (Knobs, KnobBinding, ::testing::ValuesIn (layout::knobs),
                          [] (const auto& testCase) { return std::string (testCase.param.parameterId); });

// Depth-first search that returns the first match, or nullptr when no toggle below root has this
// text. A toggle with other text is still searched for nested children.
juce::ToggleButton* toggleWithText (juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren())
    {
        if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child);
            toggle != nullptr && toggle->getButtonText() == text)
            return toggle;
        if (auto* nested = toggleWithText (*child, text))
            return nested;
    }

    return nullptr;
}

TEST_F (EditorFixture, TheToggleButtonsFollowAndSetTheirParameters)
{
    openEditor();

    for (const auto& [parameterId, text] :
         std::initializer_list<std::pair<const char*, const char*>>{ { "lock", "LOCK" },
                                                                     { "srcMute", "MUTE SOURCE" },
                                                                     { "pingPong", "PING PONG" },
                                                                     { "lockJitter", "JITTER" } })
    {
        auto* button = toggleWithText (content(), text);
        ASSERT_NE (button, nullptr) << text;

        // Starting from on makes the later switch to off a real change; setting a state the button
        // already has would notify nobody.
        setFromHost (parameterId, 1.0f);
        pumpMessages (30);
        EXPECT_TRUE (button->getToggleState()) << parameterId;

        button->setToggleState (false, juce::sendNotificationSync);
        EXPECT_LT (plain (parameterId), 0.5f) << parameterId;
    }
}

TEST_F (EditorFixture, TheSectionLabelsSitUnderTheirKnobs)
{
    openEditor();

    for (const auto& [text, bounds] : layout::sectionLabels())
    {
        auto* label = content().findChild (text);
        ASSERT_NE (label, nullptr) << text;
        EXPECT_EQ (label->getBounds(), bounds) << text;
        // Both start as true, so a false can only have come from the label.
        bool clicks = true, childClicks = true;
        label->getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks) << text;
    }

    // Fixed numbers check the table itself: both labels centre on x = 178.5 (155 + 47 / 2 and 157
    // + 43 / 2).
    EXPECT_EQ (content().findChild ("FEEDBACK")->getBounds(), juce::Rectangle<int> (155, 238, 47, 10));
    EXPECT_EQ (content().findChild ("MIX")->getBounds(), juce::Rectangle<int> (157, 326, 43, 10));
}
} // namespace
