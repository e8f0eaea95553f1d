#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <utility>

// The editor's hover help, by key; a key that is not here has no tip.
namespace tooltips
{
inline constexpr std::array<std::pair<const char*, const char*>, 9> table{ {
    { "freeze", "Freezes delay" },
    { "sat", "Saturation" },
    { "ring", "Ring modulation" },
    { "jitter", "Adds slowly shifting echoes to the locked sound" },
    { "lockTimeOffset", "Adjusts locked loop time" },
    { "duck", "Sidechain" },
    { "scSource", "Envelope source for DUCK and ENV" },
    { "filterEnv", "Envelope movement cutoff" },
    { "muteSource", "Mutes source signal" },
} };

inline juce::String textFor (const juce::String& key)
{
    for (const auto& [tipKey, text] : table)
        if (key == tipKey)
            return text;

    return {};
}

// The component property a tip is read from when the component is no tooltip client.
inline constexpr const char* property = "vantrelTooltip";
} // namespace tooltips
