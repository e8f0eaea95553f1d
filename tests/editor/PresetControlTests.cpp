// The preset strip: the selector's menu, reloading, the save window and the message windows.

#include "editor/EditorFixture.h"
#include "editor/PresetMessageWindow.h"

namespace
{
using namespace kelvo::test;

// Drives the preset selector and the save and message windows through the editor's content, with
// preset files written by the fixture. Menu contents are checked by building a menu and flattening
// it to strings, and a choice is made by handing an item id to the selector's result handler, so
// neither needs a menu on screen. Tests that put up a real window or menu skip themselves without
// a display. The save window tests share a fixture that opens the window before the test body
// runs.
juce::StringArray menuTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
        texts.add (item.getItem().isSeparator ? juce::String ("---") : item.getItem().text);
    return texts;
}

class PresetControls : public EditorFixture
{
protected:
    kelvo::PresetCombo& combo() { return content().getPresetCombo(); }

    // Enters where a closed popup would report its result, then settles so that the effects of the
    // choice are in place before the caller checks them.
    void choose (int itemId)
    {
        combo().handleMenuResult (itemId);
        settle();
    }
};

TEST_F (PresetControls, WithNoPresetFilesTheMenuHoldsInitAndASeparator)
{
    openEditor();
    EXPECT_EQ (menuTexts (combo().createMenu()), juce::StringArray ("INIT", "---"));
    EXPECT_EQ (combo().getText(), "INIT");
}

TEST_F (PresetControls, ListsThePresetFilesByNameAndTicksTheCurrentOne)
{
    // Written in the reverse of the expected order. Sorting by character code would put "Beta"
    // before "alpha", so the expected list also shows that case is ignored.
    writeUserPreset ("Beta");
    writeUserPreset ("alpha");
    openEditor();

    EXPECT_EQ (menuTexts (combo().createMenu()), juce::StringArray ("INIT", "---", "alpha", "Beta"));

    juce::StringArray ticked;
    const auto menu = combo().createMenu();
    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
        if (item.getItem().isTicked)
            ticked.add (item.getItem().text);
    EXPECT_EQ (ticked, juce::StringArray ("alpha")) << "the last save names the current preset";
}

TEST_F (PresetControls, ReChoosingTheLoadedPresetReloadsItAsANewUndoStep)
{
    writeUserPreset ("Echo");
    openEditor();
    choose (kelvo::PresetCombo::firstPresetItemId);
    // Drops the first load from the history, so the undo description checked below belongs to the
    // second load.
    forgetUndo();

    // The edit is settled before the reload and so stays apart from it: undo goes back to 0.9 and
    // not to the 0.4 the preset holds.
    setFromHost ("feedback", 0.9f);
    settle();
    // This id is already the selected one, so the reload cannot rely on the selection changing.
    choose (kelvo::PresetCombo::firstPresetItemId);

    EXPECT_NEAR (plain ("feedback"), 0.4f, 1e-4f);
    EXPECT_EQ (processor.undoManager.getUndoDescription(), "Load preset");
    content().undo();
    EXPECT_NEAR (plain ("feedback"), 0.9f, 1e-4f);
}

TEST_F (PresetControls, InitResetsEveryParameter)
{
    openEditor();
    setFromHost ("mix", 0.9f);
    choose (kelvo::PresetCombo::initItemId);
    EXPECT_NEAR (plain ("mix"), 0.5f, 1e-4f);
}

TEST_F (PresetControls, ANameThatMatchesOnlyAfterCaseFoldingSelectsNothing)
{
    writeUserPreset ("Warm");
    openEditor();
    content().refreshPresetList ("warm");

    // Id 0 is JUCE's value for no selection; the combo can still show a text that belongs to no
    // item.
    EXPECT_EQ (combo().getSelectedId(), 0);
    EXPECT_EQ (combo().getText(), "warm");
}

TEST_F (PresetControls, TheTimerKeepsTheShownNameEqualToThePresetName)
{
    openEditor();
    // Changes the name behind the selector's back, so the tick is what has to bring the shown text
    // up to date.
    processor.presetState.setPresetName ("Elsewhere", nullptr);
    content().tick (juce::Time::getMillisecondCounterHiRes());
    EXPECT_EQ (combo().getText(), "Elsewhere");
}

TEST_F (PresetControls, AnUnreadablePresetShowsTheLoadMessage)
{
    if (!haveDisplay())
        GTEST_SKIP() << "the message window needs a display";

    const auto file = writeUserPreset ("Broken");
    showFocusedEditor();
    // The file is valid when the editor lists it and is spoiled afterwards, so the item exists and
    // the failure happens at loading.
    file.replaceWithText ("not a preset");
    choose (kelvo::PresetCombo::firstPresetItemId);

    const auto dialogs = content().getDialogs().getOpenDialogs();
    // Fatal on a mismatch, because the next lines index the first dialog.
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs[0]->getName(), "Preset");
    // A cast to a reference throws if the dialog has another type, which fails the test.
    EXPECT_EQ (dynamic_cast<kelvo::PresetMessageWindow&> (*dialogs[0]).getMessageText(),
               "Could not load this preset. The file is invalid or unreadable.");
    EXPECT_EQ (content().getDialogs().getSaveWindow(), nullptr);
}

class SaveWindow : public PresetControls
{
protected:
    // A skip or a fatal failure in SetUp keeps the test body from running, so the bodies can use
    // the window pointer without checking it.
    void SetUp() override
    {
        if (!haveDisplay())
            GTEST_SKIP() << "the save window needs a display";

        showFocusedEditor();
        content().getDialogs().openSaveWindow();
        window = content().getDialogs().getSaveWindow();
        ASSERT_NE (window, nullptr);
    }

    void typeName (const juce::String& name)
    {
        window->nameEditor().setText (name, true);
        pumpMessages (20);
    }

    // The false argument keeps the search out of subfolders.
    int presetFileCount() const
    {
        return processor.presetFolders.user.findChildFiles (juce::File::findFiles, false, "*.kelvopreset")
            .size();
    }

    // Not owned: the pointer dangles once the window has been deleted.
    kelvo::PresetSaveWindow* window = nullptr;
};

TEST_F (SaveWindow, ASecondPressFrontsTheOpenWindow)
{
    content().getDialogs().openSaveWindow();
    EXPECT_EQ (content().getDialogs().getSaveWindow(), window);
    EXPECT_EQ (content().getDialogs().getOpenDialogs().size(), 1u);
}

TEST_F (SaveWindow, SaveIsDisabledOnABlankName)
{
    EXPECT_FALSE (window->canSave());
    // Spaces alone count as blank, just like the empty name the window opens with.
    typeName ("   ");
    EXPECT_FALSE (window->canSave());
    window->nameEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (50);
    EXPECT_EQ (content().getDialogs().getSaveWindow(), window) << "Return on a blank name closed the window";

    typeName ("Mine");
    EXPECT_TRUE (window->canSave());
}

TEST_F (SaveWindow, SavingListsThePresetAndShowsItsName)
{
    typeName ("  Mine ");
    // Ends the modal state with result 1, which leads to the save. JUCE delivers the result
    // through the message loop, so the test pumps until the file appears. The name is saved
    // without its outer spaces.
    window->exitModalState (1);
    pumpUntil ([&] { return presetFileCount() == 1; });

    EXPECT_EQ (presetFileCount(), 1);
    EXPECT_EQ (combo().getText(), "Mine");
    EXPECT_EQ (menuTexts (combo().createMenu()), juce::StringArray ("INIT", "---", "Mine"));
    EXPECT_EQ (content().getDialogs().getSaveWindow(), nullptr);
}

TEST_F (SaveWindow, ClosingTheEditorClosesTheWindowsWithoutSaving)
{
    typeName ("Unsaved");
    content().getDialogs().showPresetMessage ("Something");
    ASSERT_EQ (content().getDialogs().getOpenDialogs().size(), 2u);

    // Taken while the window is alive; it turns null when the component is deleted, so the
    // deletion can be observed without touching the raw pointer.
    const juce::Component::SafePointer<juce::Component> saveWindow (window);
    closeEditor();
    pumpUntil ([&] { return saveWindow == nullptr; });

    EXPECT_EQ (saveWindow, nullptr);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (presetFileCount(), 0);
}
} // namespace

namespace
{
using namespace kelvo::test;

TEST_F (PresetControls, AQuickSecondShowPopupShowsNoSecondMenu)
{
    if (!haveDisplay())
        GTEST_SKIP() << "the menu needs a display";

    showFocusedEditor();
    combo().showPopup();
    // The second call comes before any message is handled and the third after 100 ms, so both a
    // menu still opening and one already requested earlier are covered.
    combo().showPopup();
    pumpMessages (100);
    combo().showPopup();
    pumpMessages (50);

    EXPECT_TRUE (pumpUntil ([&] { return combo().isMenuShowing(); }));
    // An open menu counts as a modal component, so a second one would make this 2.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (pumpUntil ([&] { return !combo().isMenuShowing(); }));
    EXPECT_EQ (combo().getText(), "INIT") << "dismissing the menu chose nothing";
}

TEST_F (PresetControls, CommandZUndoesAndShiftCommandZRedoes)
{
    openEditor();
    setFromHost ("mix", 0.9f);
    forgetUndo();

    // Item ids start at 1, so id 2 picks index 1.
    content().getValueEntry().chooseValue (parameter ("filterType"), 2);
    ASSERT_NEAR (plain ("filterType"), 1.0f, 1e-4f);

    // JUCE maps commandModifier to Command on macOS and to Ctrl elsewhere.
    EXPECT_TRUE (content().keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_NEAR (plain ("filterType"), 0.0f, 1e-4f);

    EXPECT_TRUE (content().keyPressed (
        juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_NEAR (plain ("filterType"), 1.0f, 1e-4f);

    // A plain Z is reported as unhandled, which leaves it to other key handlers.
    EXPECT_FALSE (content().keyPressed (juce::KeyPress ('z')));
}
} // namespace
