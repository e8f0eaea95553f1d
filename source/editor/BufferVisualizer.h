#pragma once

#include "editor/BarAnimation.h"
#include "editor/BarShape.h"
#include "editor/MatrixText.h"
#include "editor/ScreenLayerCache.h"
#include "editor/VisualizerReadings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class DelayProcessor;

namespace kelvo
{
class LookAndFeel;
}

/** The editor's screen: the outline of one repeat of the delay buffer (or of the locked loop) as a
    row of glowing bars with a moving playhead, a time axis, a status light and a strip with the
    division, delay time, tempo, sync state, the screen readout and the decay time.

    It only reads the processor, and is repainted once per display refresh by its owner. */
class BufferVisualizer : public juce::Component
{
public:
    BufferVisualizer (DelayProcessor& processor, const kelvo::LookAndFeel* look);

    /** The text of the strip's readout field; repaints only when it changes. */
    void setReadout (const juce::String& text);
    const juce::String& getReadout() const noexcept { return readout; }

    /** Renders the unchanging layers at this physical scale now rather than on the first paint
        that needs them. */
    void prepareLayers (float physicalScale) { layers.prepare (physicalScale); }

    /** The clock the bar animation runs on, in milliseconds; the high-resolution counter unless a
        test sets its own. */
    void setClock (std::function<double()> clockToUse) { clock = std::move (clockToUse); }

    void paint (juce::Graphics& g) override;

    /** What the last paint showed, for tests: whether it found the buffer empty and its readings. */
    bool lastPaintFoundEmpty() const noexcept { return lastEmpty; }
    const VisualizerReadings& lastReadings() const noexcept { return readings; }

private:
    enum Layer
    {
        underLayer, // face and grid, behind the bars
        overLayer   // glass, shadow, header, divider and border, over everything but the live texts
    };

    void paintLayer (juce::Graphics& g, int layer) const;
    void paintBackdrop (juce::Graphics& g) const;

    /** Draws the bars and the playhead; returns false when the buffer shows nothing. */
    bool paintBars (juce::Graphics& g, const LoopSnapshot& snapshot);
    void paintStatus (juce::Graphics& g) const;
    void paintTimeAxis (juce::Graphics& g) const;
    void paintStrip (juce::Graphics& g) const;

    // The status word and the division text in their boxes, as drawn, and every form they take.
    kelvo::MatrixTextSprites::Text statusText (const juce::String& word, bool glow) const;
    kelvo::MatrixTextSprites::Text divisionText (const juce::String& text, bool lit) const;
    std::vector<kelvo::MatrixTextSprites::Text> everyMatrixText() const;

    DelayProcessor& processor;
    const kelvo::LookAndFeel* look;
    VisualizerTaps taps;
    juce::String readout;
    BarAnimation bars;
    kelvo::RoundedBarBatch coldBars, hotBar; // kept from paint to paint for their storage
    VisualizerReadings readings;
    bool lastEmpty = true;
    std::function<double()> clock;
    kelvo::MatrixTextSprites matrixTexts;
    kelvo::ScreenLayerCache layers;
};
