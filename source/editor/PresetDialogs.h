#pragma once

#include "editor/PresetSaveWindow.h"

#include <functional>
#include <vector>

class DelayProcessor;

// The preset save window and the "Preset" message windows an editor opens. They are top-level
// modal windows that delete themselves when dismissed; this keeps only weak references to them,
// so that closing the editor can close them (without saving) and no callback outlives it.
class PresetDialogs
{
public:
    // onSaved runs after a successful save, while the owner still exists.
    PresetDialogs (DelayProcessor& processor, juce::Component& owner, std::function<void()> onSaved);
    ~PresetDialogs();

    // At most one save window: a second press brings the open one to the front.
    void openSaveWindow();
    void showPresetMessage (const juce::String& message);
    void trackDialog (juce::AlertWindow* window);
    void closeAllDialogs();

    kelvo::PresetSaveWindow* getSaveWindow() const { return saveWindow.getComponent(); }
    std::vector<juce::AlertWindow*> getOpenDialogs() const;

    static inline const kelvo::PresetDialogColours saveButtonColours{};

private:
    void saveNamed (const juce::String& name);

    DelayProcessor& processor;
    juce::Component& owner;
    std::function<void()> onSaved;

    juce::Component::SafePointer<kelvo::PresetSaveWindow> saveWindow;
    std::vector<juce::Component::SafePointer<juce::AlertWindow>> openDialogs;

    JUCE_DECLARE_NON_COPYABLE (PresetDialogs)
};
