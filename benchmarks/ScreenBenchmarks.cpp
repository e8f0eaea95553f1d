// One paint of each screen at scale 2, as the editor repaints them: the buffer visualizer once per
// display refresh with a full outline and the playhead running, the filter curve whenever its
// cutoff moves. Their static layers are rendered before the timing, as the editor has them.

#include "controls/KelvoLookAndFeel.h"
#include "editor/BufferVisualizer.h"
#include "editor/FilterCurve.h"
#include "processor/DelayProcessor.h"
#include "processor/ParameterIds.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr float scale = 2.0f;

juce::Image canvasFor (const juce::Component& component)
{
    return { juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
             juce::roundToInt ((float) component.getHeight() * scale), true, juce::SoftwareImageType() };
}

void paintAtScale (juce::Component& component, juce::Image& canvas)
{
    juce::Graphics g (canvas);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, false);
}

// A loop of loud, varied audio: every bar stands tall and the playhead lights its neighbours.
void publishFullOutline (DisplayFeed& feed)
{
    constexpr int length = 18000;
    std::minstd_rand random (7);
    std::uniform_real_distribution<float> level (0.3f, 1.0f);
    std::vector<float> line (length + 2);
    for (auto& sample : line)
        sample = level (random);

    feed.publishBlock (length / 3, (float) length, 0.5f);
    feed.writeSnapshot (line.data(), line.data(), (int) line.size(), 0);
}

void VisualizerPaint (benchmark::State& state)
{
    DelayProcessor processor;
    const kelvo::LookAndFeel look;
    BufferVisualizer visualizer (processor, &look);
    visualizer.setBounds (0, 0, 475, 110);
    visualizer.setReadout ("0.600");
    visualizer.prepareLayers (scale);

    auto now = 1000.0;
    visualizer.setClock ([&now] { return now; });
    publishFullOutline (processor.displayFeed);

    auto canvas = canvasFor (visualizer);
    paintAtScale (visualizer, canvas); // takes the snapshot

    for (auto _ : state)
    {
        now += 1000.0 / 60.0;
        paintAtScale (visualizer, canvas);
    }
}

void FilterCurvePaint (benchmark::State& state)
{
    DelayProcessor processor;
    const kelvo::LookAndFeel look;
    auto* resonance = processor.presetState.getParameter (kelvo::id::filterRes);
    resonance->setValueNotifyingHost (0.8f);

    FilterCurve curve (processor, &look);
    curve.setBounds (0, 0, 111, 49);
    curve.prepareLayers (scale);
    auto canvas = canvasFor (curve);

    // The cutoff sweeps as the envelope moves it, so no two paints draw the same curve.
    auto hz = 200.0f;
    for (auto _ : state)
    {
        hz = hz > 12000.0f ? 200.0f : hz * 1.01f;
        curve.setShownFrequency (hz);
        paintAtScale (curve, canvas);
    }
}
} // namespace

BENCHMARK (VisualizerPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (FilterCurvePaint)->Unit (benchmark::kMicrosecond);
