#include "editor/PresetSaveWindow.h"

namespace kelvo
{
namespace
{
    constexpr float frameCorner = 5.0f;
    constexpr int titleBand = 34;
    constexpr int buttonBand = 52;
} // namespace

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
    save->setEnabled (false);

    auto& field = nameEditor();
    field.setFont (juce::Font (12.0f));
    field.setIndents (8, 6);
    field.setTitle ("Preset name");
    field.onTextChange = [this] { button ("Save")->setEnabled (nameEditor().getText().trim().isNotEmpty()); };
    field.onReturnKey = [this]
    {
        if (canSave())
            endWith (1);
    };
    field.onEscapeKey = [this] { endWith (0); };

    setSize (width, height);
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
    return *getTextEditor (nameField);
}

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
        return true;
    }

    return juce::AlertWindow::keyPressed (key);
}

void PresetSaveWindow::resized()
{
    const auto w = getWidth(), h = getHeight();

    if (auto* field = getTextEditor (nameField))
        field->setBounds (20, 74, w - 40, 30);
    if (auto* cancel = button ("Cancel"))
        cancel->setBounds (w - 172, h - 40, 72, 28);
    if (auto* save = button ("Save"))
        save->setBounds (w - 88, h - 40, 72, 28);
}

void PresetSaveWindow::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto frame = juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (0.0f, (float) w - 1.0f),
                                               juce::jmax (0.0f, (float) h - 1.0f));

    g.setColour (juce::Colour (0xff1c2022));
    g.fillRoundedRectangle (frame, frameCorner);

    juce::Graphics::ScopedSaveState saved (g);
    juce::Path rounded;
    rounded.addRoundedRectangle (frame, frameCorner);
    g.reduceClipRegion (rounded);

    g.setColour (juce::Colour (0xff23282b));
    g.fillRect (0, 0, w, titleBand);
    g.setColour (juce::Colour (0xff191d1f));
    g.fillRect (0, h - buttonBand, w, buttonBand);

    g.setColour (juce::Colour (0xff41484c));
    g.drawHorizontalLine (titleBand, 0.0f, (float) w);
    g.drawHorizontalLine (h - buttonBand, 0.0f, (float) w);

    g.setColour (juce::Colour (0xffbfc5c8));
    g.setFont (juce::Font (14.0f));
    g.drawText ("Save preset", 16, 0, w - 32, titleBand, juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0xffa6aeb2));
    g.setFont (juce::Font (12.0f));
    g.drawText ("Name", 20, 48, w - 40, 19, juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0xff535b5f));
    g.drawRoundedRectangle (frame, frameCorner, 1.0f);
}
} // namespace kelvo
