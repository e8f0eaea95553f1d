/*
 * Detects parameter changes by polling: each watched entry pairs a pointer to a live value with
 * the value last seen. Building the list comes first, then regular ticks compare, remember and
 * decide whether the screen should follow a change. The caller does the actual switching and
 * passes in what the screen currently shows, which is how a choice by the user is noticed. The
 * list points into the parameter state, so that state must outlive it.
 */
#include "editor/ScreenWatch.h"

#include "editor/ScreenReadout.h"
#include "processor/ParameterIds.h"

#include <bit>

namespace
{
// Any difference counts, NaN included (a NaN compares unequal even to itself).
bool differs (float a, float b)
{
    // With a plain comparison, a value that stays NaN would count as changed on every tick. By
    // bits it counts once, though 0.0 and -0.0 also differ.
    return std::bit_cast<juce::uint32> (a) != std::bit_cast<juce::uint32> (b);
}

void visitDepthFirst (const juce::Component& component,
                      const std::function<void (const juce::Component&)>& visit)
{
    visit (component);

    for (auto* child : component.getChildren())
        visitDepthFirst (*child, visit);
}
} // namespace

void ScreenWatch::build (const juce::Component& root, const juce::AudioProcessorValueTreeState& state)
{
    watchList.clear();

    visitDepthFirst (root,
                     [&] (const juce::Component& component)
                     {
                         // A component without the property yields an empty string and is skipped.
                         const auto name = component.getProperties()[screen::property].toString();

                         if (name.isEmpty())
                             return;

                         if (name == screen::timeName)
                         {
                             watch (kelvo::id::delayMs, name, state);
                             watch (kelvo::id::division, name, state);
                         }
                         else
                         {
                             watch (name, name, state);
                         }
                     });
}

void ScreenWatch::watch (const juce::String& parameterId, const juce::String& screenName,
                         const juce::AudioProcessorValueTreeState& state)
{
    const auto* value = state.getRawParameterValue (parameterId);

    if (value == nullptr)
        return;

    // Several components may carry the same name. A second entry for one value would make a single
    // change count twice towards the limit in tick.
    for (const auto& entry : watchList)
        if (entry.value == value)
            return;

    watchList.push_back ({ value, value->load(), screenName });
}

std::optional<juce::String> ScreenWatch::tick (const juce::String& screenParameter, bool mouseButtonHeld,
                                               juce::uint32 nowMs)
{
    std::vector<const WatchedParameter*> changed;

    for (auto& entry : watchList)
    {
        const auto now = entry.value->load();

        if (differs (now, entry.lastValue))
        {
            // Stored before any early return below, so a change ignored during a mouse press or a
            // bulk load is used up and does not switch the screen later.
            entry.lastValue = now;
            changed.push_back (&entry);
        }
    }

    if (changed.empty() || changed.size() > 2 || mouseButtonHeld)
        return std::nullopt;

    // The user has chosen another parameter since the watch last switched.
    if (autoScreenParameter.isNotEmpty() && autoScreenParameter != screenParameter)
        autoScreenParameter.clear();

    const WatchedParameter* chosen = nullptr;

    for (const auto* entry : changed)
        if (autoScreenParameter.isNotEmpty() && entry->screenName == autoScreenParameter)
            chosen = entry;

    // The hold starts when a parameter is picked and is not extended by its further changes.
    // Picked at 1000 ms, it blocks others until 1300; from then on another takes over in a tick
    // where the first did not change.
    if (chosen == nullptr)
    {
        if (autoScreenParameter.isNotEmpty() && nowMs < autoHoldUntil)
            return std::nullopt;

        // Entries are in list order, so of two simultaneous changes the one whose component was
        // visited first wins.
        chosen = changed.front();
        autoHoldUntil = nowMs + holdMs;
    }

    autoScreenParameter = chosen->screenName;
    return autoScreenParameter;
}

void ScreenWatch::acceptCurrentValues()
{
    // Only the seen values are refreshed; the last automatic choice and its hold stay as they are.
    for (auto& entry : watchList)
        entry.lastValue = entry.value->load();
}
