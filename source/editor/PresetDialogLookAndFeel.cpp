/*
 * Draws the buttons and text fields of the preset windows as rounded shapes whose outline colour
 * shows keyboard focus. The constructor registers the text field, caret and button text colours
 * under JUCE's colour IDs, and the field drawing looks them up again through the component. Button
 * fills and outlines are chosen directly at each paint instead. Every shape takes its outline from
 * frameOf, so fill and border coincide.
 */
#include "editor/PresetDialogLookAndFeel.h"

namespace kelvo
{
namespace
{
    constexpr float corner = 3.0f;

    juce::Rectangle<float> frameOf (const juce::Component& component)
    {
        // Half a pixel inwards puts a 1-pixel stroke wholly inside the component: a 72 wide button
        // gets a frame from 0.5 to 71.5, and its stroke covers 0 to 72.
        return component.getLocalBounds().toFloat().reduced (0.5f);
    }
} // namespace

PresetDialogLookAndFeel::PresetDialogLookAndFeel (const PresetDialogColours& c)
    : accentColour (c.accentColour)
    , buttonFocusColour (c.buttonFocusColour)
    , editorFocusColour (c.editorFocusColour)
    , caretColour (c.caretColour)
    , selectionColour (c.selectionColour)
{
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff15191b));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xffd5d8da));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff4a5053));
    setColour (juce::TextEditor::focusedOutlineColourId, editorFocusColour);
    setColour (juce::TextEditor::highlightColourId, selectionColour);
    setColour (juce::CaretComponent::caretColourId, caretColour);
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffbfc5c8));
}

void PresetDialogLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                    const juce::Colour&, bool highlighted, bool down)
{
    const auto frame = frameOf (button);
    // Pressed is tested before highlighted, since a button held under the mouse is usually both.
    // The background colour JUCE passes in is not used.
    const auto fill = down ? 0xff15191b : (highlighted ? 0xff2a3033 : 0xff222729);

    g.setColour (juce::Colour (fill));
    g.fillRoundedRectangle (frame, corner);
    g.setColour (button.hasKeyboardFocus (true) ? buttonFocusColour : juce::Colour (0xff454c50));
    g.drawRoundedRectangle (frame, corner, 1.0f);
}

juce::Font PresetDialogLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return juce::Font (12.0f);
}

void PresetDialogLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (frameOf (editor), corner);
}

void PresetDialogLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    // Going through findColour lets a single editor override either outline with its own
    // setColour.
    const auto colourId = editor.hasKeyboardFocus (true) ? juce::TextEditor::focusedOutlineColourId
                                                         : juce::TextEditor::outlineColourId;
    g.setColour (editor.findColour (colourId));
    g.drawRoundedRectangle (frameOf (editor), corner, 1.0f);
}
} // namespace kelvo
