#pragma once

#include "editor/PresetDialogLookAndFeel.h"

namespace kelvo
{
// The "Preset" window that reports a failed preset load or save: the message under a title with
// a warning sign, and one "OK" button (Return or Escape close it too). Drawn like the save window.
class PresetMessageWindow : public juce::AlertWindow
{
public:
    PresetMessageWindow (const juce::String& message, juce::Component* centreOn,
                         const PresetDialogColours& colours);
    ~PresetMessageWindow() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    const juce::String& getMessageText() const noexcept { return messageText; }

private:
    juce::Rectangle<float> messageArea() const;

    PresetDialogLookAndFeel dialogLook;
    juce::String messageText;
};
} // namespace kelvo
