#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo
{
// The colours a preset window is drawn with; the editor's save button passes these.
struct PresetDialogColours
{
    juce::Colour accentColour{ 0xffe8b35e };      // text of the "Save" button
    juce::Colour buttonFocusColour{ 0xffa1814b }; // outline of a focused button
    juce::Colour editorFocusColour{ 0xff9a7740 }; // outline of the focused text field
    juce::Colour caretColour{ 0xffe6b461 };
    juce::Colour selectionColour{ 0xff594a32 };
};

// The preset windows' buttons and text field: small rounded dark shapes with a warm focus outline.
class PresetDialogLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit PresetDialogLookAndFeel (const PresetDialogColours& colours);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    const juce::Colour accentColour, buttonFocusColour, editorFocusColour, caretColour, selectionColour;
};
} // namespace kelvo
