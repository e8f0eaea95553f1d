#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// Exact value entry over a control: a small text editor for a float parameter, a menu of the
// choices for a choice parameter. Return commits a value that parses (one undo step "Enter
// value"), Escape and a click elsewhere discard the text; a red outline marks text that does not
// parse. At most one entry is open at a time.
class ValueEntry
{
public:
    struct Style
    {
        juce::Font font;
        juce::LookAndFeel* menuLook = nullptr;
    };

    // onCommitted gets the parameter ID after a typed value has been set.
    ValueEntry (juce::Component& content, juce::AudioProcessorValueTreeState& state,
                juce::UndoManager& undoManager, Style style,
                std::function<void (const juce::String& parameterId)> onCommitted);
    ~ValueEntry();

    void open (juce::RangedAudioParameter& parameter, juce::Component& control);
    void close();

    // Test and host hooks: what the open editor shows, and what Return or a menu item would do.
    juce::TextEditor& editor() noexcept { return valueEditor; }
    bool isOpen() const { return valueEditor.isVisible(); }
    juce::PopupMenu createChoiceMenu (const juce::AudioParameterChoice& parameter) const;
    void chooseValue (juce::RangedAudioParameter& parameter, int menuResult);

    static constexpr juce::uint32 validOutline = 0xffe9a13b;
    static constexpr juce::uint32 invalidOutline = 0xffdf8888;

private:
    void openEditor (juce::RangedAudioParameter& parameter, juce::Component& control);
    void showChoiceMenu (juce::AudioParameterChoice& parameter, juce::Component& control);
    void updateOutline();
    void commit();
    void returnFocus();
    void setAsUndoableGesture (juce::RangedAudioParameter& parameter, float normalisedValue,
                               const juce::String& transactionName);

    juce::Component& content;
    juce::AudioProcessorValueTreeState& state;
    juce::UndoManager& undoManager;
    Style style;
    std::function<void (const juce::String&)> onCommitted;

    juce::TextEditor valueEditor;
    juce::Component::SafePointer<juce::Component> valueEntryTarget;
    juce::RangedAudioParameter* targetParameter = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ValueEntry)
    JUCE_DECLARE_NON_COPYABLE (ValueEntry)
};
