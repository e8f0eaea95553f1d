// One paint of the time knob and of a graphite knob, at scales 1 and 2, as the editor repaints them
// while they turn. The time knob's dot ring is cached at the scale before the timing starts, as it
// is once the editor has painted once. The editor wants each under a millisecond at scale 2.

#include "controls/GraphiteKnobLookAndFeel.h"
#include "controls/TimeKnobLook.h"
#include "controls/UserSlider.h"
#include "processor/DelayProcessor.h"
#include "processor/ParameterIds.h"
#include "theme/Palette.h"

#include <benchmark/benchmark.h>

namespace
{
void paintAt (juce::Image& image, juce::Component& component, float scale)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, false);
}

void setPlain (DelayProcessor& processor, const char* parameterId, float value)
{
    auto* p = processor.presetState.getParameter (parameterId);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

/** Arguments: scale (1 or 2), sync (0 or 1). Each round turns the knob a little, so no paint is
    the same as the last. */
void TimeKnobPaint (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    const auto sync = state.range (1) != 0;

    DelayProcessor processor;
    auto knob = kelvo::createTimeKnob (processor.presetState, &processor.undoManager);
    knob->setBounds (0, 0, 124, 124);
    setPlain (processor, kelvo::id::sync, sync ? 1.0f : 0.0f);

    juce::Image image (juce::Image::ARGB, juce::roundToInt (124 * scale), juce::roundToInt (124 * scale),
                       true, juce::SoftwareImageType());
    paintAt (image, *knob, scale);
    knob->getStaticLayer().renderPending();

    int step = 0;
    for (auto _ : state)
    {
        step = (step + 1) % 11;
        setPlain (processor, sync ? kelvo::id::division : kelvo::id::delayMs,
                  sync ? (float) step : 100.0f + 300.0f * (float) step);
        paintAt (image, *knob, scale);
        benchmark::DoNotOptimize (image.getPixelAt (62, 62));
    }
}
BENCHMARK (TimeKnobPaint)->ArgsProduct ({ { 1, 2 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);

/** Argument: scale (1 or 2). The feedback knob as the editor binds it. */
void GraphiteKnobPaint (benchmark::State& state)
{
    const auto scale = (float) state.range (0);

    DelayProcessor processor;
    skin::GraphiteKnobLookAndFeel look{ kelvo::palette::accent };
    kelvo::UserSlider knob;
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    knob.setLookAndFeel (&look);
    knob.setBounds (0, 0, 47, 47);
    const auto attachment =
        knob.attachTo (*processor.presetState.getParameter (kelvo::id::feedback), nullptr);

    juce::Image image (juce::Image::ARGB, juce::roundToInt (47 * scale), juce::roundToInt (47 * scale), true,
                       juce::SoftwareImageType());
    int step = 0;
    for (auto _ : state)
    {
        step = (step + 1) % 19;
        setPlain (processor, kelvo::id::feedback, 0.05f * (float) step);
        paintAt (image, knob, scale);
        benchmark::DoNotOptimize (image.getPixelAt (23, 23));
    }
    knob.setLookAndFeel (nullptr);
}
BENCHMARK (GraphiteKnobPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
} // namespace
