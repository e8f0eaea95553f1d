/*
 * Asks for a preset name and ends its modal state with 1 to save or 0 to cancel. Each text change
 * sets whether "Save" is enabled, and canSave reads that state back, so the button holds the rule
 * for the Return key too. The field's key handlers and the window's keyPressed both finish through
 * endWith. The window does not save anything itself; the modal callback receives the result.
 */
#include "editor/PresetSaveWindow.h"

#include "editor/PresetWindowFrame.h"

namespace kelvo
{
PresetSaveWindow::PresetSaveWindow (juce::Component* centreOn, const PresetDialogColours& colours)
    : juce::AlertWindow ("Save preset", {}, juce::MessageBoxIconType::NoIcon, centreOn)
    , dialogLook (colours)
{
    setLookAndFeel (&dialogLook);

    addTextEditor (nameField, {}, {}, false);
    addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));

    auto* save = button ("Save");
    save->setColour (juce::TextButton::textColourOffId, dialogLook.accentColour);
    // The field starts empty and onTextChange has not run yet, so the button must be disabled by
    // hand.
    save->setEnabled (false);

    auto& field = nameEditor();
    field.setFont (juce::Font (12.0f));
    field.setIndents (8, 6);
    field.setTitle ("Preset name");
    // Trimming makes a name of spaces count as empty: "  " keeps the button disabled, " a "
    // enables it.
    field.onTextChange = [this] { button ("Save")->setEnabled (nameEditor().getText().trim().isNotEmpty()); };
    field.onReturnKey = [this]
    {
        if (canSave())
            endWith (1);
    };
    field.onEscapeKey = [this] { endWith (0); };

    setSize (width, height);
    // Needed even if setSize finds the size unchanged, because the base class lays out the
    // controls in its own way as they are added.
    resized();

    if (centreOn != nullptr)
        centreAroundComponent (centreOn, width, height);
}

PresetSaveWindow::~PresetSaveWindow()
{
    setLookAndFeel (nullptr);
}

juce::TextEditor& PresetSaveWindow::nameEditor() const
{
    // Valid only once the constructor has added the field; the pointer is not checked.
    return *getTextEditor (nameField);
}

// Finds a button by its visible text, so renaming "Save" or "Cancel" means changing each lookup as
// well. Gives null when there is no match.
juce::TextButton* PresetSaveWindow::button (const juce::String& buttonText) const
{
    for (auto* child : getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child);
            b != nullptr && b->getButtonText() == buttonText)
            return b;

    return nullptr;
}

bool PresetSaveWindow::canSave() const
{
    const auto* save = button ("Save");
    return save != nullptr && save->isEnabled();
}

void PresetSaveWindow::endWith (int result)
{
    exitModalState (result);
}

bool PresetSaveWindow::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        endWith (0);
        return true;
    }

    if (key == juce::KeyPress::returnKey)
    {
        if (canSave())
            endWith (1);
        // Return is consumed even while the name is blank, so the base class does not get to act
        // on it.
        return true;
    }

    return juce::AlertWindow::keyPressed (key);
}

void PresetSaveWindow::resized()
{
    const auto w = getWidth(), h = getHeight();

    // This can run while the constructor is still adding controls, when some of them do not exist
    // yet; hence the null checks.
    if (auto* field = getTextEditor (nameField))
        field->setBounds (20, 74, w - 40, 30);
    if (auto* cancel = button ("Cancel"))
        cancel->setBounds (presetwindow::buttonBounds (w, h, 1));
    if (auto* save = button ("Save"))
        save->setBounds (presetwindow::buttonBounds (w, h, 0));
}

void PresetSaveWindow::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    presetwindow::paintFrame (g, w, getHeight(), "Save preset", 16,
                              [w] (juce::Graphics& inside)
                              {
                                  inside.setColour (juce::Colour (0xffa6aeb2));
                                  inside.setFont (juce::Font (12.0f));
                                  inside.drawText ("Name", 20, 48, w - 40, 19,
                                                   juce::Justification::centredLeft, true);
                              });
}
} // namespace kelvo
