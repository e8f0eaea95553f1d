#pragma once

#include "state/PresetFolders.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvo::render
{
// The preset a --preset argument stands for, read and checked with the plug-in's own rules, or
// why there is none.
struct PresetChoice
{
    juce::File file;
    juce::ValueTree tree;
    juce::String error;
};

// A path (anything ending in the preset extension or holding a folder separator) or the name of a
// user or factory preset, matched ignoring case in the list the plug-in shows; a name that matches
// no preset may still be a file in the current folder.
PresetChoice choosePreset (const juce::String& nameOrFile, const PresetFolders& folders);

// The list of --list-presets: one line per preset, its name and whether it is a user or a factory one.
juce::String describePresets (const PresetFolders& folders);

// Hands a chosen preset to the hosted plug-in as its state, the way a DAW restores a session.
// Meant for a freshly loaded plug-in, whose parameters are all at their defaults, so the ones the
// file leaves out stay at their defaults as they do when the plug-in loads a preset itself.
// Empty on success, else the reason.
juce::String loadPresetInto (juce::AudioPluginInstance& plugin, const PresetChoice& choice);
} // namespace kelvo::render
