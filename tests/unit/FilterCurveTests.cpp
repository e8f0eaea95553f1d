/*
 * Checks the filter response and its drawing in a 111 x 49 editor area, and the watch that decides
 * which cutoff the drawing shows. A FilterResponse gives the gain at a frequency, and FilterCurve
 * turns it into a path, a cutoff point and a marker. The curve reads resonance and type from the
 * processor, but its frequency may be handed in from outside. EnvelopeWatch is fed a running
 * sample count, an envelope level and a time in milliseconds, and picks between the cutoff setting
 * and the live cutoff.
 */
#include "editor/EnvelopeWatch.h"
#include "editor/FilterCurve.h"
#include "processor/DelayProcessor.h"
#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace id = kelvo::id;

namespace
{
const juce::Rectangle<float> editorPlot = FilterCurve::plotAreaOf ({ 0.0f, 0.0f, 111.0f, 49.0f });

FilterResponse responseOf (int type, double hz, float resonance, double rate = 48000.0)
{
    FilterResponse r;
    r.sampleRate = rate;
    r.cutoffHz = hz;
    r.quality = FilterResponse::qualityOf (resonance);
    r.type = type;
    return r;
}

double decibels (double gain)
{
    return 20.0 * std::log10 (gain);
}

// Takes a value in the parameter's own units and converts it to the 0 to 1 range that the
// host-facing setter expects. It returns void because ASSERT_NE needs that; a failed assertion
// leaves only this helper, and the calling test goes on.
void setPlain (DelayProcessor& processor, const char* parameterId, float value)
{
    auto* parameter =
        dynamic_cast<juce::RangedAudioParameter*> (processor.presetState.getParameter (parameterId));
    ASSERT_NE (parameter, nullptr) << parameterId;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace

TEST (FilterCurve, PlotSpansTwentyHertzToTwentyKilohertzAndPlusEighteenToMinusThirtyDecibels)
{
    EXPECT_EQ (editorPlot, juce::Rectangle<float> (4.0f, 4.0f, 103.0f, 41.0f));
    EXPECT_FLOAT_EQ (FilterCurve::frequencyToX (20.0, editorPlot), 4.0f);
    EXPECT_FLOAT_EQ (FilterCurve::frequencyToX (20000.0, editorPlot), 107.0f);
    EXPECT_FLOAT_EQ (FilterCurve::levelToY (std::pow (10.0, 18.0 / 20.0), editorPlot), 4.0f);
    // The plot spans 48 dB over 41 pixels, so unity gain sits 18/48 of the way down, at y =
    // 19.375.
    EXPECT_FLOAT_EQ (FilterCurve::levelToY (1.0, editorPlot), 4.0f + 41.0f * 18.0f / 48.0f);
    EXPECT_FLOAT_EQ (FilterCurve::levelToY (std::pow (10.0, -30.0 / 20.0), editorPlot), 45.0f);
    // A gain of 0 has a logarithm of minus infinity, which must not reach the path as a
    // coordinate; the notch produces exactly this gain at its cutoff.
    EXPECT_TRUE (std::isfinite (FilterCurve::levelToY (0.0, editorPlot)));
}

TEST (FilterCurve, NotchDipsToTheBottomAtItsCutoffWithTheChevronThere)
{
    for (const auto hz : { 60.0, 1000.0, 7000.0 })
    {
        const auto response = responseOf (FilterResponse::notch, hz, 0.5f);
        EXPECT_EQ (response.magnitude (hz), 0.0) << hz;

        const auto plot = FilterCurve::plotResponse (response, editorPlot);
        EXPECT_EQ (plot.marker, FilterCurve::Marker::chevronAtBottom) << hz;
        // The cutoff point is allowed to lie below the plot, and the marker then stands at the
        // edge in its place. Clamping the point to the bottom would fail here.
        EXPECT_GT (plot.cutoff.y, editorPlot.getBottom()) << hz;
        EXPECT_NEAR (plot.cutoff.x, FilterCurve::frequencyToX (hz, editorPlot), 1.0e-3) << hz;
        EXPECT_GT (plot.curve.getBounds().getBottom(), editorPlot.getBottom())
            << "the curve reaches the clip";
    }
}

TEST (FilterCurve, ResonantLowPassPeaksAboveThePlotWithTheChevronAtTheTop)
{
    const auto response = responseOf (FilterResponse::lowPass, 1000.0, 1.0f);
    // Full resonance gives a quality of about 10, and a low-pass has that gain at its cutoff: 20 *
    // log10 (10.007) is about 20 dB, 2 dB above the top of the plot.
    EXPECT_NEAR (decibels (response.magnitude (1000.0)), 20.0, 0.1);

    const auto plot = FilterCurve::plotResponse (response, editorPlot);
    EXPECT_EQ (plot.marker, FilterCurve::Marker::chevronAtTop);
    EXPECT_LT (plot.curve.getBounds().getY(), editorPlot.getY()) << "the peak is clipped";
    // The path needs a point at the cutoff itself, since evenly spaced points could step over a
    // narrow peak and draw it too low.
    EXPECT_NEAR (plot.curve.getBounds().getY(), plot.cutoff.y, 1.0e-3)
        << "the point at the cutoff is on the curve";

    // Without resonance the cutoff level stays inside the plot, so the marker is a plain dot.
    EXPECT_EQ (
        FilterCurve::plotResponse (responseOf (FilterResponse::lowPass, 1000.0, 0.0f), editorPlot).marker,
        FilterCurve::Marker::dot);
}

TEST (FilterCurve, DrawsTheChevronsAtThePlotEdges)
{
    DelayProcessor processor;
    FilterCurve curve (processor, nullptr);
    curve.setBounds (0, 0, 111, 49);

    const auto amberAt = [&] (int type, float hz, float resonance, float x, float y)
    {
        setPlain (processor, id::filterType, (float) type);
        setPlain (processor, id::filterRes, resonance);
        curve.setShownFrequency (hz);
        // The image has twice the component's size and the painting is scaled to match, so details
        // under a pixel wide can be sampled. Component coordinates are therefore doubled before
        // the pixel is read.
        juce::Image image (juce::Image::ARGB, 222, 98, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        curve.paintEntireComponent (g, false);
        const auto p = image.getPixelAt (juce::roundToInt (2.0f * x), juce::roundToInt (2.0f * y));
        // Amber needs red well above blue; the second condition also demands a minimum of red.
        return p.getFloatRed() > p.getFloatBlue() + 0.25f && p.getFloatRed() > 0.35f;
    };

    // The notch's chevron points down onto the bottom edge, under its cutoff.
    const auto x = FilterCurve::frequencyToX (1000.0, editorPlot);
    // Two samples fix the shape: the tip low on the centre line, and a point of the left arm 1.6
    // to the side and 1.5 higher.
    EXPECT_TRUE (amberAt (FilterResponse::notch, 1000.0f, 0.5f, x, editorPlot.getBottom() - 0.75f));
    EXPECT_TRUE (amberAt (FilterResponse::notch, 1000.0f, 0.5f, x - 1.6f, editorPlot.getBottom() - 2.25f));
}

TEST (FilterCurve, CutoffsAboveTheFilterLimitDrawAtIt)
{
    // The limit is 0.49 * 48000 = 23520 Hz. A cutoff of 30000 Hz must behave exactly like one set
    // there, in the response as well as in the plotted path.
    const auto limit = responseOf (FilterResponse::lowPass, 0.49 * 48000.0, 0.6f);
    const auto above = responseOf (FilterResponse::lowPass, 30000.0, 0.6f);

    for (const auto hz : { 100.0, 5000.0, 20000.0, 23000.0 })
        EXPECT_DOUBLE_EQ (above.magnitude (hz), limit.magnitude (hz)) << hz;

    const auto a = FilterCurve::plotResponse (above, editorPlot),
               b = FilterCurve::plotResponse (limit, editorPlot);
    EXPECT_EQ (a.cutoff, b.cutoff);
    EXPECT_EQ (a.curve.getBounds(), b.curve.getBounds());

    EXPECT_EQ (above.magnitude (24000.0), 0.0) << "half the sample rate and above";
    EXPECT_EQ (above.magnitude (30000.0), 0.0);
}

TEST (FilterCurve, UsesTheProcessorsRateAndFortyEightKilohertzBeforeItIsPrepared)
{
    DelayProcessor processor;
    const FilterCurve curve (processor, nullptr);
    EXPECT_EQ (curve.currentResponse().sampleRate, 48000.0);

    // The same curve object sees the new rate, so the rate has to be read on each request and not
    // stored when the curve is built.
    processor.setPlayConfigDetails (2, 2, 96000.0, 256);
    processor.prepareToPlay (96000.0, 256);
    EXPECT_EQ (curve.currentResponse().sampleRate, 96000.0);
}

TEST (FilterCurve, ShowsTheHandedFrequencyOrElseTheCutoffSetting)
{
    DelayProcessor processor;
    FilterCurve curve (processor, nullptr);
    setPlain (processor, id::filterHz, 2500.0f);
    setPlain (processor, id::filterRes, 1.0f);
    setPlain (processor, id::filterType, 2.0f);

    auto r = curve.currentResponse();
    // The tolerance leaves room for the setting's trip through the normalised 0 to 1 range and
    // back.
    EXPECT_NEAR (r.cutoffHz, 2500.0, 0.5);
    EXPECT_NEAR (r.quality, 10.007, 1.0e-9);
    EXPECT_EQ (r.type, FilterResponse::notch);

    curve.setShownFrequency (640.0f);
    EXPECT_DOUBLE_EQ (curve.currentResponse().cutoffHz, 640.0);

    // These values cannot be placed on a frequency axis. Each one must also drop the 640 Hz handed
    // in before, so that the result is the setting again.
    for (const auto unusable :
         { 0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        curve.setShownFrequency (unusable);
        EXPECT_NEAR (curve.currentResponse().cutoffHz, 2500.0, 0.5) << unusable;
    }
}

TEST (FilterCurve, RepaintsOnlyWhenFrequencyResonanceOrTypeMove)
{
    DelayProcessor processor;
    FilterCurve curve (processor, nullptr);

    // The return value tells whether the picture changed. The later steps hold the frequency still
    // and move one parameter at a time, which works because 0.7 and type 2 differ from the values
    // in force before.
    EXPECT_TRUE (curve.followFrequency (1000.0f)) << "the first hand-off";
    EXPECT_FALSE (curve.followFrequency (1000.0f));
    EXPECT_TRUE (curve.followFrequency (1010.0f));
    setPlain (processor, id::filterRes, 0.7f);
    EXPECT_TRUE (curve.followFrequency (1010.0f));
    setPlain (processor, id::filterType, 2.0f);
    EXPECT_TRUE (curve.followFrequency (1010.0f));
    EXPECT_FALSE (curve.followFrequency (1010.0f));
}

TEST (EnvelopeWatch, FollowsTheLiveCutoffWhileRunningAndFallsBackOnceStopped)
{
    constexpr float setting = 1000.0f, live = 2600.0f;
    EnvelopeWatch watch (0.0);

    int64_t samples = 0;
    auto now = 0.0;
    // 768 samples every 16 ms is the pace of 48 kHz audio. The loop's last tick is at 288 ms, and
    // now ends at 304, hence the step back for lastBlock.
    for (; now < 300.0; now += 16.0)
        watch.tick (samples += 768, 0.8f, now);
    EXPECT_TRUE (watch.isRunning());
    EXPECT_GT (watch.activity(), 0.7f);
    EXPECT_EQ (watch.curveFrequency (setting, live), live);

    // The processor stops: no more samples. Within 150 ms the live cutoff is still shown.
    const auto lastBlock = now - 16.0;
    for (; now < lastBlock + 140.0; now += 16.0)
    {
        watch.tick (samples, 0.8f, now);
        EXPECT_EQ (watch.curveFrequency (setting, live), live)
            << now - lastBlock << " ms after the last block";
    }
    // The level stays at 0.8, so the unchanged sample count is the only sign that audio has
    // stopped. The first tick here comes 144 ms after the last block and is not checked; from 160
    // ms on the setting must be shown.
    for (; now < lastBlock + 400.0; now += 16.0)
    {
        watch.tick (samples, 0.8f, now);
        if (now - lastBlock >= 150.0)
        {
            EXPECT_FALSE (watch.isRunning());
            EXPECT_EQ (watch.curveFrequency (setting, live), setting)
                << now - lastBlock << " ms after the last block";
        }
    }
}

TEST (EnvelopeWatch, ShowsTheSettingWhileTheEnvelopeRestsOrBeforeAnyAudio)
{
    EnvelopeWatch watch (0.0);
    watch.tick (0, 0.9f, 16.0);
    EXPECT_FALSE (watch.isRunning()) << "no sample processed yet";
    EXPECT_EQ (watch.curveFrequency (500.0f, 900.0f), 500.0f);

    int64_t samples = 0;
    for (double now = 32.0; now < 1000.0; now += 16.0)
        watch.tick (samples += 768, 0.0f, now);
    EXPECT_TRUE (watch.isRunning());
    // The comparison is exact: even a tiny remainder of activity would fail it.
    EXPECT_EQ (watch.activity(), 0.0f);
    EXPECT_EQ (watch.curveFrequency (500.0f, 900.0f), 500.0f) << "running, but the envelope does not move";
}

TEST (EnvelopeWatch, ActivityRisesFastFallsSlowlyAndIgnoresNonFiniteInput)
{
    EnvelopeWatch watch (0.0);
    int64_t samples = 0;
    watch.tick (samples += 768, 1.0f, 1000.0 / 30.0);
    EXPECT_NEAR (watch.activity(), 0.7f, 1.0e-4f) << "70 % of the way up in 1/30 s";

    for (int frame = 2; frame <= 30; ++frame)
        watch.tick (samples += 768, 1.0f, 1000.0 / 30.0 * frame);
    const auto top = watch.activity();
    // By now 30 frames of full level have brought the activity close to 1, so a single frame at
    // zero shows the slower fall by itself.
    watch.tick (samples += 768, 0.0f, 1000.0 / 30.0 * 31);
    EXPECT_NEAR (watch.activity(), top * 0.82f, 1.0e-3f) << "18 % of the way down in 1/30 s";

    // A NaN taken into a smoothed value would stay there in later updates, so it must be kept out
    // on arrival.
    watch.tick (samples += 768, std::numeric_limits<float>::quiet_NaN(), 1100.0);
    EXPECT_TRUE (std::isfinite (watch.activity()));
}
