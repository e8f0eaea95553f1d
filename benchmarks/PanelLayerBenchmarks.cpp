// What the panel layers add to an editor's opening and to its ticks: decoding and carving
// the artwork (once per process), rendering the cached background at scales 1 and 2 (once
// per scale), and one meter repaint.

#include "controls/KelvoLookAndFeel.h"
#include "controls/knobframes/KnobFrameBank.h"
#include "editor/PanelLayers.h"
#include "theme/Resources.h"

#include <benchmark/benchmark.h>

namespace
{
const kelvo::LookAndFeel& look()
{
    static const kelvo::LookAndFeel lf;
    return lf;
}

const juce::Image& panelTexture()
{
    static const auto texture = kelvo::theme::loadImage (kelvo::theme::Graphic::panelTexture);
    return texture;
}

juce::Image canvasAt (float scale)
{
    return juce::Image (juce::Image::ARGB, juce::roundToInt (495.0f * scale),
                        juce::roundToInt (457.0f * scale), true, juce::SoftwareImageType());
}

// What the first editor of a process pays for the artwork (later ones share it): decoding
// the panel texture and the emblem, and carving the logo and the wordmark.
void PanelArtCold (benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto art = PanelArt::buildEmbedded();
        benchmark::DoNotOptimize (art->logo.picture.getPixelData());
    }
}

// The carving alone, from decoded images.
void PanelArtFromDecodedImages (benchmark::State& state)
{
    const auto sources = LogoSources::embedded (panelTexture());
    for (auto _ : state)
        benchmark::DoNotOptimize (PanelArt::build (sources)->logo.picture.getPixelData());
}

void PanelTextureDecode (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (
            kelvo::theme::loadImage (kelvo::theme::Graphic::panelTexture).getPixelData());
}

// Rendering the cached layers for a scale (the background with its knob shadow layer, both
// meter faces), then the first paint from them with the logo and the wordmark. The knob
// shadow images themselves are process-wide and made before the timing, as the knob banks'
// own benchmarks count them.
void PrepareAndFirstPaint (benchmark::State& state)
{
    const auto scale = (float) state.range (0) / 10.0f;
    varevid::knob::getKnobShadowImage (false);
    const auto art = PanelArt::embedded();
    juce::Component content;
    auto image = canvasAt (scale);

    for (auto _ : state)
    {
        state.PauseTiming();
        auto fresh = std::make_unique<PanelLayers> (content, look().monoRegular, art);
        state.ResumeTiming();

        fresh->prepare (scale);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        fresh->paint (g);

        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
}

// One timer tick's repaint of both meters once every layer is cached.
void MeterRepaint (benchmark::State& state)
{
    const auto scale = (float) state.range (0) / 10.0f;
    juce::Component content;
    PanelLayers layers (content, look().monoRegular);
    layers.advanceMeters ({ 1.0f, 0.7f, 0.5f, 0.3f }, 0.016);
    layers.prepare (scale);
    auto image = canvasAt (scale);

    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        layers.paint (g);
    }

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        juce::RectangleList<int> liveAreas (layers.inputMeter.getLiveArea());
        liveAreas.add (layers.outputMeter.getLiveArea());
        g.reduceClipRegion (liveAreas);
        layers.paint (g);
    }
}
} // namespace

BENCHMARK (PanelArtCold)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (PanelArtFromDecodedImages)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (PanelTextureDecode)->Unit (benchmark::kMillisecond);
BENCHMARK (PrepareAndFirstPaint)->Arg (10)->Arg (20)->Unit (benchmark::kMillisecond);
BENCHMARK (MeterRepaint)->Arg (10)->Arg (20)->Unit (benchmark::kMicrosecond);
