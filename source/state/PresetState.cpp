/*
 * Keeps a copy of the preset name in step with the root property of the state tree. Writes go to
 * the tree; its listener then refreshes the copy, which getPresetName reads under nameLock alone.
 */
#include "state/PresetState.h"

namespace kelvo
{
PresetState::PresetState (juce::AudioProcessor& processorToUse, juce::UndoManager* undoManagerToUse,
                          const juce::Identifier& type, ParameterLayout layout)
    : AudioProcessorValueTreeState (processorToUse, undoManagerToUse, type, std::move (layout))
    , stateType (type)
{
    state.addListener (&nameListener);
    refreshPresetName (state);
}

PresetState::~PresetState()
{
    // The listener is a member and is destroyed before the base class's tree, so it must be
    // detached here.
    state.removeListener (&nameListener);
}

juce::String PresetState::getPresetName() const
{
    const juce::ScopedLock sl (nameLock);
    return presetName;
}

void PresetState::setPresetName (const juce::String& name, juce::UndoManager* undo)
{
    const juce::ScopedLock sl (stateLock);
    state.setProperty (presetNameProperty, name, undo);
}

void PresetState::refreshPresetName (const juce::ValueTree& tree)
{
    const auto name = tree.getProperty (presetNameProperty, defaultPresetName).toString();

    // The tree is read before this lock is taken, which keeps nameLock last in the lock order.
    const juce::ScopedLock sl (nameLock);
    presetName = name;
}

void PresetState::NameListener::valueTreePropertyChanged (juce::ValueTree& tree,
                                                          const juce::Identifier& property)
{
    // Changes in child trees are reported here too, so the type check lets only the root through.
    if (property == juce::Identifier (presetNameProperty) && tree.hasType (owner.stateType))
        owner.refreshPresetName (tree);
}

void PresetState::NameListener::valueTreeRedirected (juce::ValueTree& tree)
{
    owner.refreshPresetName (tree);
}
} // namespace kelvo
