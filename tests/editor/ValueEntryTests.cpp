// Exact value entry over a knob: the text editor for float parameters, the menu for choices.

#include "editor/EditorFixture.h"

namespace
{
using namespace kelvo::test;

// Opens the value entry over knobs, types into it and checks what the parameter, the screen and
// the undo history hold afterwards. Helpers open the entry, replace its text and send keys
// straight to its text editor, and they pump messages so that its reports arrive before the next
// check. Choice parameters take another path: their menu is built and inspected without being
// shown, and an item id is passed on as the result. Keyboard focus is checked only where there is
// a display.
class ValueEntryTest : public EditorFixture
{
protected:
    ValueEntryTest()
    {
        if (haveDisplay())
            showFocusedEditor();
        else
            openEditor();
    }

    juce::TextEditor& entry() { return content().getValueEntry().editor(); }

    void openOn (const char* parameterId)
    {
        content().openValueEntry (parameterId, content().knob (parameterId));
        ASSERT_TRUE (content().getValueEntry().isOpen());
    }

    void type (const juce::String& text)
    {
        // Selecting everything first makes the insertion replace the old text, so successive calls
        // do not append.
        entry().selectAll();
        entry().insertTextAtCaret (text);
        pumpMessages (20); // the editor reports text changes and keys asynchronously
    }

    void press (int keyCode)
    {
        entry().keyPressed (juce::KeyPress (keyCode));
        pumpMessages (20);
    }

    juce::Colour outline() { return entry().findColour (juce::TextEditor::outlineColourId); }
};

TEST_F (ValueEntryTest, OpensCentredOnTheKnobWithItsValueSelected)
{
    setFromHost ("filterHz", 1234.5f);
    openOn ("filterHz");

    const auto knob = content().knob ("filterHz").getBounds();
    // The 64 x 18 box is centred by taking half its size, 32 and 9, from the knob's centre.
    EXPECT_EQ (entry().getBounds(),
               juce::Rectangle<int> (knob.getCentreX() - 32, knob.getCentreY() - 9, 64, 18));
    EXPECT_EQ (entry().getText(), "1234.5");
    EXPECT_EQ (entry().getComponentID(), "value-entry-filterHz");
    EXPECT_EQ (entry().getTitle(), "Filter Freq value");
    EXPECT_EQ (outline(), juce::Colour (0xffe9a13b));

    if (haveDisplay())
    {
        EXPECT_TRUE (entry().hasKeyboardFocus (false));
        EXPECT_EQ (entry().getHighlightedText(), "1234.5");
    }
}

TEST_F (ValueEntryTest, ReturnSetsAParsedValueAsOneUndoStepAndShowsIt)
{
    openOn ("filterHz");
    type ("2k");
    press (juce::KeyPress::returnKey);

    EXPECT_NEAR (plain ("filterHz"), 2000.0f, 0.05f);
    EXPECT_FALSE (content().getValueEntry().isOpen());
    EXPECT_EQ (content().getScreenParameter(), "filterHz");
    EXPECT_EQ (content().getVisualizer().getReadout(), "2000.0 Hz");
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Enter value");

    // A single undo brings back the initial 20 Hz, so the typing leaves no steps of its own.
    content().undo();
    EXPECT_NEAR (plain ("filterHz"), 20.0f, 0.05f);
}

TEST_F (ValueEntryTest, RefusedTextTurnsTheOutlineRedAndReturnLeavesItOpen)
{
    openOn ("filterHz");
    // A time unit does not fit a frequency, so the text is refused as a whole and the 2 is not
    // used.
    type ("2 ms");
    EXPECT_EQ (outline(), juce::Colour (0xffdf8888));

    press (juce::KeyPress::returnKey);
    EXPECT_TRUE (content().getValueEntry().isOpen());
    EXPECT_NEAR (plain ("filterHz"), 20.0f, 0.05f);

    // Acceptable text restores the normal outline in the same entry, without reopening it.
    type ("300");
    EXPECT_EQ (outline(), juce::Colour (0xffe9a13b));
}

TEST_F (ValueEntryTest, EscapeLeavesTheValueAndReturnsFocusToTheKnob)
{
    openOn ("outGain");
    type ("6");
    press (juce::KeyPress::escapeKey);

    EXPECT_FALSE (content().getValueEntry().isOpen());
    EXPECT_NEAR (plain ("outGain"), 0.0f, 1e-4f);

    if (haveDisplay())
    {
        EXPECT_TRUE (content().knob ("outGain").hasKeyboardFocus (false));
    }
}

TEST_F (ValueEntryTest, OpeningAnotherEntryDiscardsTheFirst)
{
    openOn ("mix");
    type ("0.9");
    // The first entry is still open with 0.9 typed in; moving on must not commit it.
    openOn ("feedback");

    EXPECT_NEAR (plain ("mix"), 0.5f, 1e-4f);
    EXPECT_EQ (entry().getComponentID(), "value-entry-feedback");
}

TEST_F (ValueEntryTest, TheTimeKnobInSyncOffersTheDivisionsWithTheCurrentOneTicked)
{
    setFromHost ("sync", 1.0f);
    setFromHost ("division", 3.0f);
    // Clears the setup from the history, so the undo at the end can only take back the choice.
    forgetUndo();

    auto& division = dynamic_cast<juce::AudioParameterChoice&> (parameter ("division"));
    const auto menu = content().getValueEntry().createChoiceMenu (division);

    juce::StringArray names, ticked;
    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
    {
        names.add (item.getItem().text);
        if (item.getItem().isTicked)
            ticked.add (item.getItem().text);
    }

    // Equality with the choice list also means that the menu has no separators or headings among
    // its items.
    EXPECT_EQ (names, division.choices);
    EXPECT_EQ (ticked, juce::StringArray ("1/8"));

    // Ids are one above the index, so 7 selects index 6. That leaves 0 free, which a JUCE menu
    // returns when nothing was picked.
    content().getValueEntry().chooseValue (division, 7); // "1/4T"
    EXPECT_EQ (division.getIndex(), 6);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Choose value");

    content().getValueEntry().chooseValue (division, 0); // dismissed
    EXPECT_EQ (division.getIndex(), 6);

    // One undo leads from 6 back to 3, so the dismissed menu added no step.
    content().undo();
    EXPECT_EQ (division.getIndex(), 3);
}
} // namespace
