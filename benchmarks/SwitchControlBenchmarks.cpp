// The switches' and buttons' images an editor makes once per process (both thumb materials with
// their halvings, the lock's bevel ring, the lock photograph greyed for its unlit face), and one
// paint of the busiest controls at scale 2 while they change. The editor wants each paint under a
// millisecond at scale 2.

#include "controls/ImageLevels.h"
#include "controls/NaturalAmberLockButton.h"
#include "controls/ThreePositionSwitch.h"
#include "controls/ThumbMaterial.h"
#include "controls/ToggleSwitch.h"
#include "processor/DelayProcessor.h"
#include "processor/ParameterIds.h"
#include "theme/Resources.h"

#include <benchmark/benchmark.h>

namespace
{
// Argument 0 renders the vertical material and 1 the horizontal one. The render call sits inside
// the loop, so each iteration pays for the material and for the levels built from it.
void ThumbMaterialWithHalvings (benchmark::State& state)
{
    const auto orientation =
        state.range (0) == 0 ? kelvo::ThumbOrientation::vertical : kelvo::ThumbOrientation::horizontal;
    for (auto _ : state)
        benchmark::DoNotOptimize (kelvo::ImageLevels (kelvo::renderThumbMaterial (orientation)));
}
BENCHMARK (ThumbMaterialWithHalvings)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// The ring is requested anew in each iteration, and DoNotOptimize keeps the compiler from dropping
// the otherwise unread result.
void LockBevelRingWithHalvings (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (kelvo::ImageLevels (skin::NaturalAmberLockButton::renderBevelRing()));
}
BENCHMARK (LockBevelRingWithHalvings)->Unit (benchmark::kMillisecond);

/** The whole photograph (the editor greys a crop of it, a little smaller). */
void LockPhotographGreyed (benchmark::State& state)
{
    // Loaded before the loop, so that reading the picture does not count towards the cost of
    // greying it.
    const auto photo = kelvo::theme::loadImage (kelvo::theme::Graphic::lockNaturalAmber);
    for (auto _ : state)
        benchmark::DoNotOptimize (skin::NaturalAmberLockButton::greyedCopy (photo));
}
BENCHMARK (LockPhotographGreyed)->Unit (benchmark::kMillisecond);

//==============================================================================
void paintAtScale2 (juce::Image& image, juce::Component& c)
{
    // The scale goes on before the component draws, so its logical coordinates land on twice as
    // many pixels: a 112 by 112 button fills a 224 by 224 image. The image is not cleared between
    // calls, so each paint goes over the last one.
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    c.paintEntireComponent (g, false);
}

juce::Image canvasFor (const juce::Component& c)
{
    // The software image type keeps the pixels in main memory, so the paint goes through JUCE's
    // software renderer on every platform and getPixelAt can read the result directly.
    return { juce::Image::ARGB, 2 * c.getWidth(), 2 * c.getHeight(), true, juce::SoftwareImageType() };
}

void setPlain (DelayProcessor& processor, const char* parameterId, float value)
{
    // The ID must name an existing parameter, because the pointer is used unchecked.
    // setValueNotifyingHost takes a normalised value, hence the conversion from the plain one.
    auto* p = processor.presetState.getParameter (parameterId);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

/** Argument: 1 while the glow is lit (both faces drawn), 0 unlit. */
void LockButtonPaint (benchmark::State& state)
{
    DelayProcessor processor;
    skin::NaturalAmberLockButton lock;
    lock.setImages (kelvo::theme::loadImage (kelvo::theme::Graphic::lockNaturalAmber), {});
    lock.setBounds (0, 0, 112, 112);
    lock.setToggleState (state.range (0) != 0, juce::dontSendNotification);
    auto image = canvasFor (lock);

    for (auto _ : state)
    {
        paintAtScale2 (image, lock);
        // The centre of the 224 by 224 canvas; reading a pixel ties the paint to a result that the
        // compiler must keep.
        benchmark::DoNotOptimize (image.getPixelAt (112, 112));
    }
}
BENCHMARK (LockButtonPaint)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

void SlideSwitchPaint (benchmark::State& state)
{
    // Declared before the switch, and so destroyed after it: the switch is built on one of this
    // processor's parameters.
    DelayProcessor processor;
    kelvo::ToggleSwitch slide (*processor.presetState.getParameter (kelvo::id::sync), "SYNC", "MS",
                               kelvo::theme::loadSwitchDrawable (kelvo::theme::Graphic::switchTrack),
                               kelvo::theme::loadSwitchDrawable (kelvo::theme::Graphic::switchThumb), nullptr,
                               true);
    slide.setBounds (0, 0, 117, 22);
    auto image = canvasFor (slide);

    int step = 0;
    for (auto _ : state)
    {
        // Runs 1, 0, 1 and so on, so each paint after the first follows a real change. The
        // parameter change is inside the timed loop and counts towards the figure.
        setPlain (processor, kelvo::id::sync, (float) (++step % 2));
        paintAtScale2 (image, slide);
        benchmark::DoNotOptimize (image.getPixelAt (60, 20));
    }
}
BENCHMARK (SlideSwitchPaint)->Unit (benchmark::kMicrosecond);

void FilterModeSwitchPaint (benchmark::State& state)
{
    DelayProcessor processor;
    const auto selector =
        kelvo::ThreePositionSwitch::create (*processor.presetState.getParameter (kelvo::id::filterType),
                                            juce::Font (10.0f), { "HP", "LP", "NH" }, { 0, 1, 2 }, nullptr);
    selector->setBounds (0, 0, 40, 65);
    auto image = canvasFor (*selector);

    int step = 0;
    for (auto _ : state)
    {
        // Cycles through 1, 2, 0, so two successive iterations never ask for the same position.
        setPlain (processor, kelvo::id::filterType, (float) (++step % 3));
        paintAtScale2 (image, *selector);
        benchmark::DoNotOptimize (image.getPixelAt (20, 60));
    }
}
BENCHMARK (FilterModeSwitchPaint)->Unit (benchmark::kMicrosecond);
} // namespace
