/*
 * Opens the preset save window and message windows, and turns a confirmed name into a saved
 * preset. openSaveWindow starts a modal window whose callback passes the name to saveNamed; that
 * ends in onSaved or, on failure, in a message window. Both kinds of window go through
 * trackDialog, whose list closeAllDialogs uses to delete what is still open when this object is
 * destroyed.
 */
#include "editor/PresetDialogs.h"

#include "editor/PresetMessageWindow.h"
#include "processor/DelayProcessor.h"

PresetDialogs::PresetDialogs (DelayProcessor& processorToUse, juce::Component& ownerToUse,
                              std::function<void()> onSavedToUse)
    : processor (processorToUse)
    , owner (ownerToUse)
    , onSaved (std::move (onSavedToUse))
{
}

PresetDialogs::~PresetDialogs()
{
    closeAllDialogs();
}

void PresetDialogs::openSaveWindow()
{
    if (auto* open = saveWindow.getComponent())
    {
        open->toFront (true);
        open->nameEditor().grabKeyboardFocus();
        return;
    }

    auto* window = new kelvo::PresetSaveWindow (owner.getTopLevelComponent(), saveButtonColours);
    saveWindow = window;
    trackDialog (window);

    const juce::Component::SafePointer<juce::Component> safeOwner (&owner);
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [this, safeOwner, window] (int result)
                                 {
                                     // The result is tested before anything is touched: with 0 the
                                     // window may already be deleted. A missing owner also ends it
                                     // here, before `this` is used.
                                     if (result != 1 || safeOwner == nullptr)
                                         return;

                                     // The window can still be read, because JUCE runs the modal
                                     // callbacks before it deletes a dismissed component.
                                     saveNamed (
                                         window->getTextEditorContents (kelvo::PresetSaveWindow::nameField));
                                 }),
                             true);
    window->nameEditor().grabKeyboardFocus();
}

void PresetDialogs::saveNamed (const juce::String& name)
{
    // The name arrives as typed; " Echo " is saved as "Echo". On failure onSaved is not run, and
    // the user has to open the save window again to retry.
    const auto result = processor.savePreset (name.trim());

    if (result.failed())
    {
        showPresetMessage (result.getErrorMessage());
        return;
    }

    if (onSaved != nullptr)
        onSaved();
}

void PresetDialogs::showPresetMessage (const juce::String& message)
{
    auto* window = new kelvo::PresetMessageWindow (message, owner.getTopLevelComponent(), saveButtonColours);
    trackDialog (window);
    window->enterModalState (true, nullptr, true);
}

void PresetDialogs::trackDialog (juce::AlertWindow* window)
{
    // Windows that have deleted themselves leave null references behind; dropping them here keeps
    // the list from growing with each dialog.
    std::erase_if (openDialogs, [] (const auto& dialog) { return dialog == nullptr; });
    // A window handed over must be allocated with new, since closeAllDialogs may delete it.
    openDialogs.emplace_back (window);
}

void PresetDialogs::closeAllDialogs()
{
    // Deleted now rather than by the modal manager's next update, so nothing of the editor's is
    // left once it has gone; the modal callbacks then see result 0 and do nothing.
    for (auto& dialog : openDialogs)
        if (auto* window = dialog.getComponent())
        {
            window->exitModalState (0);
            delete window;
        }

    openDialogs.clear();
}

std::vector<juce::AlertWindow*> PresetDialogs::getOpenDialogs() const
{
    // The pointers are for immediate use: a window goes away once it is dismissed.
    std::vector<juce::AlertWindow*> windows;

    for (const auto& dialog : openDialogs)
        if (auto* window = dialog.getComponent())
            windows.push_back (window);

    return windows;
}
