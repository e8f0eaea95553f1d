#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

// Follows automation on the screen: when a host (or anything but the user's hand) changes one of
// the parameters the screen can show, the screen switches to it. A held mouse button keeps the
// screen where the user put it; a parameter automated continuously keeps the screen against a
// second one; the screen does not switch again within 300 ms; a change of three or more values
// at once (a preset load, a host recalling state) never moves it.
class ScreenWatch
{
public:
    struct WatchedParameter
    {
        const std::atomic<float>* value;
        float lastValue;
        juce::String screenName;
    };

    static constexpr juce::uint32 holdMs = 300;

    // Watches the parameters behind every component of the tree that carries a screen name,
    // depth first, parents before children, each parameter once.
    void build (const juce::Component& root, const juce::AudioProcessorValueTreeState& state);

    // One timer tick: the screen name to switch to, if the watch switches.
    std::optional<juce::String> tick (const juce::String& screenParameter, bool mouseButtonHeld,
                                      juce::uint32 nowMs);

    // Takes the current values as seen, so that changes the editor made itself (undo, a preset
    // load) do not move the screen.
    void acceptCurrentValues();

    const std::vector<WatchedParameter>& entries() const noexcept { return watchList; }

private:
    void watch (const juce::String& parameterId, const juce::String& screenName,
                const juce::AudioProcessorValueTreeState& state);

    std::vector<WatchedParameter> watchList;
    juce::String autoScreenParameter;
    juce::uint32 autoHoldUntil = 0;
};
