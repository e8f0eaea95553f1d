#pragma once

#include "editor/PresetDialogLookAndFeel.h"

namespace kelvo
{
// The modal window in which a preset name is typed. It ends with 1 (save) or 0 (cancel); its owner
// reads the name from the text field "name". "Save" is enabled only while the name is not blank.
class PresetSaveWindow : public juce::AlertWindow
{
public:
    static constexpr const char* nameField = "name";
    static constexpr int width = 360;
    static constexpr int height = 178;

    PresetSaveWindow (juce::Component* centreOn, const PresetDialogColours& colours);
    ~PresetSaveWindow() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    juce::TextEditor& nameEditor() const;
    juce::TextButton* button (const juce::String& buttonText) const;
    bool canSave() const;

private:
    void endWith (int result);

    PresetDialogLookAndFeel dialogLook;
};
} // namespace kelvo
