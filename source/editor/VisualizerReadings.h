#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class DelayProcessor;

/** What one frame of the buffer visualizer shows besides the bars, read once per paint from the
    processor's parameters, display feed and queries, and the texts and colours that follow from it. */
struct VisualizerReadings
{
    bool locked = false;
    bool sync = false;
    bool bypassed = false;
    bool hostPlaying = true;
    float lockAmount = 0.0f;
    float lockTimeOffset = 0.0f; // percent
    float effectiveDelayMs = 375.0f;
    double bpm = 120.0;
    double tailSeconds = 0.0;
    juce::String divisionName; // the division choice's own name, e.g. "1/8."

    /** A locked loop re-timed away from the delay time. */
    bool loopOffsetActive() const noexcept { return locked && lockTimeOffset != 0.0f; }

    /** The time one pass across the screen spans, in milliseconds. */
    float loopTimeMs() const noexcept;

    /** Audio moves through the buffer, so the playhead and its glow are drawn. */
    bool running() const noexcept { return hostPlaying && !bypassed; }

    /** The division, tempo and sync texts are lit: the time follows the tempo or the loop is re-timed. */
    bool timingHighlighted() const noexcept { return (sync || loopOffsetActive()) && !bypassed; }

    juce::String statusWord() const;
    juce::Colour statusColour() const;
    bool statusGlows() const noexcept;

    /** The division as the dot-matrix font can show it ("1/8." as "1/8 D", "1/4T" as "1/4 T"), or "LOCK". */
    juce::String divisionText() const;

    /** The label of time-axis line i (0..3). */
    juce::String axisLabel (int i) const;

    juce::String delayText() const;
    juce::String tempoText() const;

    /** The time the repeats take to die away, or "∞" when they never do. */
    juce::String decayText() const;
    bool decayInfinite() const noexcept;
};

/** Reads a processor's parameters, feed and queries into VisualizerReadings, its parameter values
    looked up once. */
class VisualizerTaps
{
public:
    explicit VisualizerTaps (DelayProcessor& processor);

    VisualizerReadings read() const;

private:
    DelayProcessor& processor;
    const std::atomic<float>* lock;
    const std::atomic<float>* sync;
    const std::atomic<float>* lockTimeOffset;
    const std::atomic<float>* bypass;
    const juce::AudioParameterChoice* division;
};
