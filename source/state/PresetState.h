#pragma once

#include "state/MessageThreadHold.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvo
{
// The parameter tree of the plug-in, with a lock that serialises whole-state operations
// (host save and restore, preset load, initialise and save, undo) and the current preset
// name, kept as the root property "vantrelPresetName" and mirrored for readers on any thread.
//
// Lock order: stateLock, then the tree's own lock, then nameLock.
//
// The message thread is held off while the state is built and destroyed (MessageThreadHold),
// because the JUCE base runs its timer from its own constructor to its own destructor.
class PresetState : private MessageThreadHold, public juce::AudioProcessorValueTreeState
{
public:
    static constexpr const char* presetNameProperty = "vantrelPresetName";
    static constexpr const char* defaultPresetName = "INIT";

    PresetState (juce::AudioProcessor& processorToUse, juce::UndoManager* undoManagerToUse,
                 const juce::Identifier& type, ParameterLayout layout);
    ~PresetState() override;

    juce::String getPresetName() const;
    void setPresetName (const juce::String& name, juce::UndoManager* undo);
    void refreshPresetName (const juce::ValueTree& tree);

    // The preset actions (message thread, under stateLock). applyPreset checks every child of the
    // tree before it changes anything and records the values and the name as one undo step;
    // savePreset writes the state as a new file in the folder and never overwrites one.
    // copyState with every value that is not finite written as its parameter's default: a host
    // can set a parameter to NaN, and a saved state or preset must never hold one.
    juce::ValueTree copyFiniteState();

    bool applyPreset (juce::UndoManager* undo, const juce::ValueTree& tree, const juce::String& name);
    juce::Result savePreset (const juce::File& folder, const juce::String& name,
                             const juce::String& extension);

    const juce::Identifier stateType;
    juce::CriticalSection stateLock;

private:
    struct NameListener : juce::ValueTree::Listener
    {
        explicit NameListener (PresetState& ownerToUse)
            : owner (ownerToUse)
        {
        }

        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
        void valueTreeRedirected (juce::ValueTree& tree) override;

        PresetState& owner;
    };

    juce::CriticalSection nameLock;
    juce::String presetName{ defaultPresetName };
    NameListener nameListener{ *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetState)
};
} // namespace kelvo
