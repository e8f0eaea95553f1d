/*
 * Turns one snapshot of the delay's state into the words, numbers and colours a visualizer frame
 * shows. VisualizerTaps finds the parameters at construction, and read() copies their values, the
 * display feed and the processor's answers into a plain VisualizerReadings. The text and colour
 * methods work on that copy alone, so labels made from the same copy agree with each other.
 */
#include "editor/VisualizerReadings.h"

#include "processor/DelayProcessor.h"
#include "processor/ParameterIds.h"
#include "theme/Palette.h"

#include <cmath>

float VisualizerReadings::loopTimeMs() const noexcept
{
    // The offset is a percentage: 400 ms at +50 gives 600 ms, held within 1 to 4000 ms.
    if (loopOffsetActive())
        return juce::jlimit (1.0f, 4000.0f, effectiveDelayMs * (1.0f + lockTimeOffset * 0.01f));
    return effectiveDelayMs;
}

juce::String VisualizerReadings::statusWord() const
{
    return locked ? "LOCKED" : "LIVE";
}

bool VisualizerReadings::statusGlows() const noexcept
{
    return !bypassed && (locked || hostPlaying);
}

juce::Colour VisualizerReadings::statusColour() const
{
    // Bypass dims the status even when locked; a lock glows with the transport stopped.
    if (!statusGlows())
        return kelvo::palette::textDim;
    return locked ? kelvo::palette::accent : kelvo::palette::liveGreen;
}

juce::String VisualizerReadings::divisionText() const
{
    if (loopOffsetActive())
        return "LOCK";
    if (divisionName.containsChar ('.'))
        return divisionName.dropLastCharacters (1) + " D";
    if (divisionName.containsChar ('T'))
        return divisionName.dropLastCharacters (1) + " T";
    return divisionName;
}

juce::String VisualizerReadings::axisLabel (int i) const
{
    if (i == 0)
        return "0 ms";

    const auto t = loopTimeMs();
    const auto value = (float) i * t / 3.0f;
    const auto text = t < 100.0f ? juce::String (value, 1) : juce::String (juce::roundToInt (value));
    return i == 3 ? text + " ms" : text;
}

juce::String VisualizerReadings::delayText() const
{
    const auto t = loopTimeMs();
    return (sync ? juce::String (juce::roundToInt (t)) : juce::String (t, 1)) + " ms";
}

juce::String VisualizerReadings::tempoText() const
{
    return juce::String (bpm, 1) + " BPM";
}

bool VisualizerReadings::decayInfinite() const noexcept
{
    // The processor reports an infinite tail while the loop is locked.
    return std::isinf (tailSeconds);
}

juce::String VisualizerReadings::decayText() const
{
    if (decayInfinite())
        return juce::String::fromUTF8 ("\xe2\x88\x9e");
    return juce::String::fromUTF8 ("\xe2\x89\x88 ") + juce::String (tailSeconds, 1) + " s";
}

// The pointers belong to the processor's presetState, so the processor must outlive this object.
VisualizerTaps::VisualizerTaps (DelayProcessor& p)
    : processor (p)
    , lock (p.presetState.getRawParameterValue (kelvo::id::lock))
    , sync (p.presetState.getRawParameterValue (kelvo::id::sync))
    , lockTimeOffset (p.presetState.getRawParameterValue (kelvo::id::lockTimeOffset))
    , bypass (p.presetState.getRawParameterValue (kelvo::id::bypass))
    , division (
          dynamic_cast<const juce::AudioParameterChoice*> (p.presetState.getParameter (kelvo::id::division)))
{
}

VisualizerReadings VisualizerTaps::read() const
{
    // A parameter that was not found reads as 0, which makes a switch off.
    const auto valueOf = [] (const std::atomic<float>* value)
    { return value != nullptr ? value->load() : 0.0f; };
    const auto& feed = processor.displayFeed;

    VisualizerReadings r;
    r.locked = valueOf (lock) > 0.5f;
    r.sync = valueOf (sync) > 0.5f;
    r.bypassed = valueOf (bypass) > 0.5f;
    r.hostPlaying = feed.hostPlaying.load (std::memory_order_relaxed);
    r.lockAmount = feed.lockAmount.load (std::memory_order_relaxed);
    r.lockTimeOffset = valueOf (lockTimeOffset);
    r.effectiveDelayMs = processor.getEffectiveDelayMs();
    r.bpm = processor.getHostBpm();
    r.tailSeconds = processor.getTailLengthSeconds();
    r.divisionName = division != nullptr ? division->getCurrentChoiceName() : juce::String();
    return r;
}
