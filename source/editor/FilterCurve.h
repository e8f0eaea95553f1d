#pragma once

#include "editor/FilterResponse.h"
#include "editor/ScreenLayerCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DelayProcessor;

namespace kelvo
{
class LookAndFeel;
}

/** The small screen that plots the output filter's magnitude response from 20 Hz to 20 kHz, on a
    log frequency axis spanning +18 dB to -30 dB, with a glowing curve and a marker at the cutoff
    (a chevron at the edge when the cutoff's level lies outside the plot).

    The owner hands it the frequency to show (the live cutoff while the envelope moves it) and
    repaints it when that, the resonance or the type change. */
class FilterCurve : public juce::Component
{
public:
    FilterCurve (DelayProcessor& processor, const kelvo::LookAndFeel* look);

    /** The cutoff to draw, in Hz; at or below 0 the curve shows the `filterHz` parameter. */
    void setShownFrequency (float hz) noexcept { shownFrequency = hz; }
    float getShownFrequency() const noexcept { return shownFrequency; }

    /** The owner's timer tick: shows this cutoff and repaints when it, `filterRes` or `filterType`
        differ from what the last call saw. Returns true when it repainted. */
    bool followFrequency (float hz);

    /** The response drawn now: the processor's display rate, the shown cutoff, `filterRes` and `filterType`.
     */
    FilterResponse currentResponse() const;

    void prepareLayers (float physicalScale) { layers.prepare (physicalScale); }

    void paint (juce::Graphics& g) override;

    /** Where the cutoff's marker goes: on the curve, or as a chevron at the edge its level left through. */
    enum class Marker
    {
        dot,
        chevronAtTop,
        chevronAtBottom
    };

    /** The curve and its marker in a plot area. */
    struct Plot
    {
        juce::Rectangle<float> area;
        juce::Path curve;
        juce::Point<float> cutoff;
        Marker marker = Marker::dot;
    };

    /** The plot area inside the screen's bounds. */
    static juce::Rectangle<float> plotAreaOf (juce::Rectangle<float> bounds);

    /** Lays the response out in the area: one point per horizontal pixel, plus one at the cutoff so
        that a resonant peak is never skipped. */
    static Plot plotResponse (const FilterResponse& response, juce::Rectangle<float> area);

    /** The height of a linear gain in the area: +18 dB at the top, -30 dB at the bottom. */
    static float levelToY (double gain, juce::Rectangle<float> area) noexcept;
    /** The position of a frequency in the area: 20 Hz at the left, 20 kHz at the right. */
    static float frequencyToX (double hz, juce::Rectangle<float> area) noexcept;

private:
    enum Layer
    {
        underLayer, // face, tint, scan lines and grid
        overLayer   // glass, shadow and border
    };

    void paintLayer (juce::Graphics& g, int layer) const;

    DelayProcessor& processor;
    // The editor's look; the screen draws with the shared screen painters and palette alone.
    [[maybe_unused]] const kelvo::LookAndFeel* look;
    float shownFrequency = 0.0f;
    const std::atomic<float>* filterHz;
    const std::atomic<float>* filterRes;
    const std::atomic<float>* filterType;
    float handedFrequency = -1.0f, handedResonance = -1.0f;
    int handedType = -1;
    kelvo::ScreenLayerCache layers;
};
