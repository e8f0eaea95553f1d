// The preset actions of the parameter state: applying a checked preset tree as one undoable step,
// and saving the current state as a new preset file.

#include "state/PresetFile.h"
#include "state/PresetState.h"

namespace kelvo
{
namespace
{
    const juce::Identifier idProperty{ "id" };
    const juce::Identifier valueProperty{ "value" };

    // The normalised value a preset child asks of a parameter. The stored number is clamped in
    // double precision first, so a value beyond a float's range cannot turn into infinity.
    float normalisedValueOf (const juce::RangedAudioParameter& parameter, const juce::var& storedValue)
    {
        const auto& range = parameter.getNormalisableRange();
        const auto value = juce::jlimit ((double) range.start, (double) range.end, (double) storedValue);
        return parameter.convertTo0to1 ((float) value);
    }

    void setAsOneGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalisedValue);
        parameter.endChangeGesture();
    }
} // namespace

bool PresetState::applyPreset (juce::UndoManager* undo, const juce::ValueTree& tree, const juce::String& name)
{
    const juce::ScopedLock sl (stateLock);

    if (!preset::isValidPresetTree (tree, stateType))
        return false;

    // Pending parameter values land in the transaction that was open before this one.
    copyState();

    if (undo != nullptr)
        undo->beginNewTransaction (name == defaultPresetName ? "Initialise preset" : "Load preset");

    for (auto* hostParameter : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (hostParameter);

        if (parameter == nullptr)
            continue;

        const auto child = tree.getChildWithProperty (idProperty, parameter->getParameterID());
        setAsOneGesture (*parameter, child.isValid() ? normalisedValueOf (*parameter, child[valueProperty])
                                                     : parameter->getDefaultValue());
    }

    setPresetName (name, undo);

    // Flushes the new values into the tree, so that the transaction records them.
    copyState();

    if (undo != nullptr)
        undo->beginNewTransaction();

    return true;
}

juce::Result PresetState::savePreset (const juce::File& folder, const juce::String& name,
                                      const juce::String& extension)
{
    const juce::ScopedLock sl (stateLock);

    const auto cleanedName = preset::cleanPresetName (name);

    if (cleanedName.isEmpty())
        return juce::Result::fail (preset::enterNameMessage);

    if (folder.createDirectory().failed())
        return juce::Result::fail (preset::folderMessage);

    const auto target = preset::findFreePresetFile (folder, cleanedName, extension);
    const auto savedName = preset::presetNameOf (target);

    auto copy = copyFiniteState();
    copy.setProperty (presetNameProperty, savedName, nullptr);
    const auto document = copy.createXml();

    if (document == nullptr || !preset::writePresetFile (*document, target))
        return juce::Result::fail (preset::writeMessage);

    setPresetName (savedName, nullptr);
    return juce::Result::ok();
}
} // namespace kelvo
