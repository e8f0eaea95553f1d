#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace kelvo::render
{
// A parameter set from its text form at a point of the render (0 for --set).
struct ParameterChange
{
    double seconds = 0.0;
    juce::String parameterId;
    juce::String text;
};

struct RenderOptions
{
    juce::File input; // no file: the bundled demo phrase
    juce::File output;
    juce::File plugin;   // no file: the bundle built beside the tool, else the user's installed one
    juce::String preset; // empty: none; else a preset name or a preset file, applied before the changes
    std::vector<ParameterChange> changes;
    double bpm = 120.0;
    std::optional<double> sampleRate;
    int blockSize = 512;
    bool renderTail = false;
    double tailLimitSeconds = 30.0;
    bool floatOutput = false;
    bool quiet = false;
    bool showHelp = false;
    bool listPresets = false;
};

struct ParsedOptions
{
    RenderOptions options;
    juce::String error; // empty when the command line was understood
};

ParsedOptions parseCommandLine (const juce::StringArray& arguments);
juce::String usageText();
} // namespace kelvo::render
