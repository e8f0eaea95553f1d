#pragma once

// What every fuzz target checks of the plug-in after an input: the parameters' values, and that
// a saved state restores to the same values. A broken property stops the run with a message,
// which libFuzzer reports as a crash and keeps the input that caused it.

#include "processor/DelayProcessor.h"
#include "processor/ParameterIds.h"
#include "state/PresetFile.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace kelvo::fuzz
{
[[noreturn]] inline void fail (const char* what, const juce::String& detail = {})
{
    std::fprintf (stderr, "\n== Fuzz property broken: %s %s\n", what, detail.toRawUTF8());
    std::abort();
}

inline void check (bool condition, const char* what, const juce::String& detail = {})
{
    if (!condition)
        fail (what, detail);
}

// What a host or the editor can see of the state: every parameter's plain value and the preset name.
struct Snapshot
{
    std::vector<float> values;
    juce::String presetName;

    bool operator== (const Snapshot&) const = default;
};

inline Snapshot snapshotOf (DelayProcessor& processor)
{
    Snapshot snapshot;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            snapshot.values.push_back (ranged->convertFrom0to1 (ranged->getValue()));
    snapshot.presetName = processor.presetState.getPresetName();
    return snapshot;
}

// Every parameter holds a finite value inside its range, normalised and plain.
inline void checkValuesInRange (DelayProcessor& processor)
{
    for (auto* hostParameter : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (hostParameter);
        check (parameter != nullptr, "every parameter is ranged");

        const auto normalised = parameter->getValue();
        const auto plain = parameter->convertFrom0to1 (normalised);
        const auto& range = parameter->getNormalisableRange();
        const auto detail = parameter->getParameterID() + " = " + juce::String (plain);

        check (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f,
               "normalised value finite and in [0, 1]", detail);
        check (std::isfinite (plain) && plain >= range.start && plain <= range.end, "plain value in range",
               detail);

        const auto* stored = processor.presetState.getRawParameterValue (parameter->getParameterID());
        check (stored != nullptr && std::isfinite (stored->load()), "the audio thread's value is finite",
               detail);
    }
}

// A process-wide JUCE, as a host provides it, and processors that live until the process ends.
struct Environment
{
    Environment() = default;

    const juce::ScopedJuceInitialiser_GUI juce;
};

inline DelayProcessor& makeLongLivedProcessor()
{
    // Neither is ever destroyed: the fuzzer ends the process with exit(), while JUCE's own statics
    // are being torn down, and a shutdown then would only add noise to the report.
    [[maybe_unused]] static const auto* environment = new Environment();
    return *new DelayProcessor();
}

// The state the processor saves now restores, in a second processor, to the same values, and
// holds nothing that is not finite.
inline void checkSavedStateRereads (DelayProcessor& processor, DelayProcessor& scratch)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    check (saved.getSize() > 0, "a state is saved");

    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    check (xml != nullptr, "the saved state parses");
    for (const auto* child : xml->getChildIterator())
        check (!child->hasAttribute ("value") ||
                   kelvo::preset::isDecimalNumber (child->getStringAttribute ("value")),
               "the saved state is finite", child->toString (juce::XmlElement::TextFormat().singleLine()));

    scratch.setStateInformation (saved.getData(), (int) saved.getSize());

    auto expected = snapshotOf (processor);
    auto actual = snapshotOf (scratch);

    // A restore switches the lock off, as a host session must not open locked.
    const auto lockIndex = processor.presetState.getParameter (kelvo::id::lock)->getParameterIndex();
    expected.values[(size_t) lockIndex] = 0.0f;
    actual.values[(size_t) lockIndex] = 0.0f;

    for (size_t i = 0; i < expected.values.size(); ++i)
        check (std::abs (expected.values[i] - actual.values[i]) <= 1.0e-6f,
               "a saved state re-reads to the same values",
               processor.getParameters()[(int) i]->getName (64) + ": " + juce::String (expected.values[i]) +
                   " became " + juce::String (actual.values[i]));

    check (expected.presetName == actual.presetName, "a saved state keeps the preset name",
           expected.presetName + " became " + actual.presetName);
}
} // namespace kelvo::fuzz
