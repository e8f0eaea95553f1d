#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace kelvo::lv2meta
{
// A preset as an LV2 host lists it: its name and the plug-in state it restores.
struct Lv2Preset
{
    juce::String name;
    juce::MemoryBlock state;
};

// The presets.ttl of the bundle: one pset:Preset per preset, whose state is the block the LV2
// client restores (base64 of the plug-in's state, under the client's state key).
juce::String presetsTurtle (const std::vector<Lv2Preset>& presets);

// The manifest with its presets replaced by these: hosts find a bundle's presets through it.
juce::String manifestWithPresets (const juce::String& manifest, const std::vector<Lv2Preset>& presets);
} // namespace kelvo::lv2meta
