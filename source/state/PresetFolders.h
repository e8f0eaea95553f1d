#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{
// The two folders presets live in: the per-user folder that saves go to, and the machine-wide
// folder of the factory bank, which is only ever read. The plug-in and the render tool use the
// standard locations; tests point an instance at folders of their own.
struct PresetFolders
{
    juce::File user;
    juce::File factory;

    static PresetFolders standard();

    // The user folder, created if it is missing (a failure shows up when a save tries to write).
    juce::File getUserFolder() const;

    // Every preset of both folders, user presets first in the merge so that they hide factory
    // presets whose names differ at most in case, then sorted by file name ignoring case.
    juce::Array<juce::File> findPresets() const;
};
} // namespace kelvo
