/*
 * Keeps the preset name in two places: as a property of the state tree's root, and as a string
 * that readers can copy under nameLock alone. Writes go to the tree, and the listener then
 * refreshes the string. Saving takes a repaired copy of the state, so the live tree stays as it
 * is.
 */
#include "state/PresetState.h"

#include "state/PresetFile.h"

namespace kelvo
{
PresetState::PresetState (juce::AudioProcessor& processorToUse, juce::UndoManager* undoManagerToUse,
                          const juce::Identifier& type, ParameterLayout layout)
    : AudioProcessorValueTreeState (processorToUse, undoManagerToUse, type, std::move (layout))
    , stateType (type)
{
    state.addListener (&nameListener);
    refreshPresetName (state);
    release();
}

PresetState::~PresetState()
{
    // Held until the JUCE base has stopped its timer, after this body and the members.
    hold();
    state.removeListener (&nameListener);
}

juce::ValueTree PresetState::copyFiniteState()
{
    static const juce::Identifier idProperty{ "id" }, valueProperty{ "value" };
    auto copy = copyState();

    for (auto child : copy)
    {
        if (preset::finiteValueOf (child[valueProperty]).has_value())
            continue;

        auto* parameter = getParameter (child[idProperty].toString());
        // getDefaultValue is normalised while the tree stores real units: on a linear 0 to 10
        // range, a default of 0.5 is written as 5. An id with no parameter gets 0.
        const auto fallback =
            parameter != nullptr ? parameter->convertFrom0to1 (parameter->getDefaultValue()) : 0.0f;
        child.setProperty (valueProperty, (double) fallback, nullptr);
    }

    return copy;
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
    // Read before nameLock is taken, which keeps that lock innermost; a tree without the property
    // yields "INIT".
    const auto name = tree.getProperty (presetNameProperty, defaultPresetName).toString();

    const juce::ScopedLock sl (nameLock);
    presetName = name;
}

void PresetState::NameListener::valueTreePropertyChanged (juce::ValueTree& tree,
                                                          const juce::Identifier& property)
{
    // Changes in child trees arrive here too, so the type check lets only the root set the name.
    if (property == juce::Identifier (presetNameProperty) && tree.hasType (owner.stateType))
        owner.refreshPresetName (tree);
}

void PresetState::NameListener::valueTreeRedirected (juce::ValueTree& tree)
{
    // Replacing the whole tree sends no property change, so the name is read afresh.
    owner.refreshPresetName (tree);
}
} // namespace kelvo
