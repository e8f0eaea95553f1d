// The editor as a user waits for it: opening it (the first editor of a process renders the knob
// banks and the panel art, later ones reuse them), one full repaint at scale 2, and what an open
// editor repaints at rest.
//
//   EditorOpenCold    run alone, in a fresh process: taskset -c 2,3 kelvo_benchmarks
//                     --benchmark_filter=EditorOpenCold (repeat the process for a median)
//   EditorOpenColdBesideTheKnobBanks   the same, with the knob banks made outside the timing
//   EditorOpenWarm    taskset -c 2,3, --benchmark_repetitions=5
//   EditorRepaint/990 and /1188   taskset -c 2 (one core)
//   EditorAtRest      needs a display: xvfb-run -a kelvo_benchmarks --benchmark_filter=EditorAtRest
//   EditorWithAudio   needs a display: xvfb-run -a taskset -c 2,3 kelvo_benchmarks
//                     --benchmark_filter=EditorWithAudio

#include "controls/knobframes/KnobFrameBank.h"
#include "editor/DelayEditor.h"
#include "editor/EditorLayout.h"
#include "processor/DelayProcessor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <thread>

// Last: Xlib's macros (None, Bool) clash with the headers above.
#include <X11/Xlib.h>

namespace juce
{
// JUCE's own step of the message loop; the plug-in is built without modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// What opening means to the user: the editor made, laid out and painted once at its size.
void openAndPaint (DelayProcessor& processor, juce::Image& canvas)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    juce::Graphics g (canvas);
    editor->paintEntireComponent (g, true);
    processor.editorBeingDeleted (editor.get());
}

juce::Image defaultCanvas()
{
    return { juce::Image::ARGB, layout::defaultWidth, layout::defaultHeight, true,
             juce::SoftwareImageType() };
}

// CPU time of every thread of the process, in seconds.
double processCpuSeconds()
{
    return (double) std::clock() / (double) CLOCKS_PER_SEC;
}

void EditorOpenCold (benchmark::State& state)
{
    DelayProcessor processor;
    auto canvas = defaultCanvas();
    double cpu = 0.0;

    for (auto _ : state)
    {
        const auto before = processCpuSeconds();
        openAndPaint (processor, canvas);
        cpu = processCpuSeconds() - before;
    }

    // The work the open asks of the machine: with two cores, the wall time is at least half this.
    state.counters["process_cpu_ms"] = cpu * 1000.0;
}
BENCHMARK (EditorOpenCold)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

// The first editor of a process whose knob banks and shadows are already made: what the editor
// itself adds to the cold open (the panel art, the switch thumbs, the first layer caches).
void EditorOpenColdBesideTheKnobBanks (benchmark::State& state)
{
    benchmark::DoNotOptimize (varevid::knob::getKnobFrameBank());
    benchmark::DoNotOptimize (varevid::knob::getTimeKnobFrameBank());
    benchmark::DoNotOptimize (varevid::knob::getKnobShadowImage (false));
    benchmark::DoNotOptimize (varevid::knob::getKnobShadowImage (true));

    DelayProcessor processor;
    auto canvas = defaultCanvas();

    for (auto _ : state)
        openAndPaint (processor, canvas);
}
BENCHMARK (EditorOpenColdBesideTheKnobBanks)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

void EditorOpenWarm (benchmark::State& state)
{
    DelayProcessor processor;
    auto canvas = defaultCanvas();
    openAndPaint (processor, canvas); // the process's first editor, outside the timing

    for (auto _ : state)
        openAndPaint (processor, canvas);
}
BENCHMARK (EditorOpenWarm)->Unit (benchmark::kMillisecond)->UseRealTime();

// One full repaint of a window the given number of pixels wide: 990 shows the canvas at scale 2,
// 1188 is twice the default window (scale 2.4).
void EditorRepaint (benchmark::State& state)
{
    DelayProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    const auto width = (int) state.range (0);
    editor->setSize (width, juce::roundToInt ((float) width / (float) layout::aspectRatio));

    juce::Image canvas (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true,
                        juce::SoftwareImageType());
    juce::Graphics g (canvas);
    editor->paintEntireComponent (g, true); // caches filled outside the timing

    for (auto _ : state)
    {
        editor->paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }

    processor.editorBeingDeleted (editor.get());
}
BENCHMARK (EditorRepaint)->Arg (990)->Arg (1188)->Unit (benchmark::kMillisecond);

// A host window that records the areas its peer repaints.
class RecordingWindow : public juce::Component
{
public:
    explicit RecordingWindow (juce::Component& editor)
    {
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
        setOpaque (true);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    void paintOverChildren (juce::Graphics& g) override
    {
        const auto area = g.getClipBounds();
        paintedPixels += (double) area.getWidth() * area.getHeight();
        union_ = union_.isEmpty() ? area : union_.getUnion (area);
        ++paints;
    }

    double paintedPixels = 0.0;
    juce::Rectangle<int> union_;
    int paints = 0;
};

void pumpMessages (double milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// Whether a window can be opened; when not, the benchmark is marked as skipped.
bool windowsCanOpen (benchmark::State& state)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs a display (run under xvfb-run)");
        return false;
    }

    // Without a window manager the first window otherwise dies of a BadAtom error.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    return true;
}

// Puts a host window on screen and waits out its first paints and the controls' opening
// animations.
void show (juce::Component& window)
{
    window.addToDesktop (0);
    window.setVisible (true);
    pumpMessages (1000);
}

// An open editor with no audio and no mouse: what it repaints over two seconds, per second,
// against the visualizer's area (which it redraws on every display refresh).
void EditorAtRest (benchmark::State& state)
{
    if (!windowsCanOpen (state))
        return;

    DelayProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    RecordingWindow window (*editor);
    show (window);

    const auto scale = (float) editor->getWidth() / (float) layout::designWidth;
    const auto visualizer = layout::visualizer.toFloat() * scale;

    for (auto _ : state)
    {
        window.paintedPixels = 0.0;
        window.paints = 0;
        window.union_ = {};
        pumpMessages (2000.0);
    }

    const auto perSecond = window.paintedPixels / 2.0;
    state.counters["pixels_per_s"] = perSecond;
    state.counters["paints_per_s"] = window.paints / 2.0;
    state.counters["visualizer_areas_per_s"] =
        perSecond / (double) (visualizer.getWidth() * visualizer.getHeight());
    state.counters["outside_visualizer"] =
        window.union_.isEmpty() || visualizer.expanded (1.0f).contains (window.union_.toFloat()) ? 0.0 : 1.0;

    window.removeFromDesktop();
    processor.editorBeingDeleted (editor.get());
}
BENCHMARK (EditorAtRest)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

// A host's audio thread: decaying notes through the processor in real time, block by block.
class RealTimeAudio
{
public:
    explicit RealTimeAudio (DelayProcessor& processorToPlay)
        : processor (processorToPlay)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { play(); });
    }

    ~RealTimeAudio()
    {
        running = false;
        thread.join();
        processor.releaseResources();
    }

private:
    void play()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto blockTime = std::chrono::duration<double> (blockSize / sampleRate);
        auto next = std::chrono::steady_clock::now();

        for (long start = 0; running; start += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto t = (double) (start + i) / sampleRate;
                const auto sample = (float) (0.5 * std::exp (-std::fmod (t, 0.5) * 9.0) *
                                             std::sin (juce::MathConstants<double>::twoPi * 220.0 * t));
                buffer.setSample (0, i, sample);
                buffer.setSample (1, i, sample);
            }

            processor.processBlock (buffer, midi);
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockTime);
            std::this_thread::sleep_until (next);
        }
    }

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;
    DelayProcessor& processor;
    std::atomic<bool> running{ true };
    std::thread thread;
};

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

// A host window that also adds up the message thread's CPU spent painting its components.
class PaintTimingWindow : public RecordingWindow
{
public:
    using RecordingWindow::RecordingWindow;

    void paint (juce::Graphics& g) override
    {
        paintStarted = threadCpuSeconds();
        RecordingWindow::paint (g);
    }

    void paintOverChildren (juce::Graphics& g) override
    {
        RecordingWindow::paintOverChildren (g);
        paintCpuSeconds += threadCpuSeconds() - paintStarted;
    }

    double paintCpuSeconds = 0.0;

private:
    double paintStarted = 0.0;
};

// An open editor while a host plays notes through the plug-in: the message thread's CPU over
// 5 s, as a share of one core (the meters, the visualizer on every display refresh, the screen),
// and that share at a display's 60 refreshes a second.
void EditorWithAudio (benchmark::State& state)
{
    if (!windowsCanOpen (state))
        return;

    DelayProcessor processor;
    const RealTimeAudio audio (processor);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    PaintTimingWindow window (*editor);
    show (window);

    constexpr double seconds = 5.0;
    double share = 0.0;

    for (auto _ : state)
    {
        window.paints = 0;
        window.paintCpuSeconds = 0.0;
        const auto cpuBefore = threadCpuSeconds();
        pumpMessages (seconds * 1000.0);
        share = (threadCpuSeconds() - cpuBefore) / seconds;
    }

    // Xvfb reports no refresh rate, so the visualizer repaints at JUCE's fallback (about 53 a
    // second), not a display's 60. At 60 paints a second the components' paints cost 60 times what
    // one costs here, and the rest (the meters' timer, the message loop, the peer's clearing and
    // copying of what it painted) is counted once; the upper bound scales all of it.
    const auto paintsPerSecond = window.paints / seconds;
    const auto perPaint = window.paints > 0 ? window.paintCpuSeconds / window.paints : 0.0;
    const auto notPerPaint = share - window.paintCpuSeconds / seconds;
    state.counters["message_thread_share"] = share;
    state.counters["paints_per_s"] = paintsPerSecond;
    state.counters["paint_ms"] = perPaint * 1000.0;
    state.counters["share_at_60_paints_per_s"] = perPaint * 60.0 + notPerPaint;
    state.counters["share_at_60_upper_bound"] = paintsPerSecond > 0.0 ? share * 60.0 / paintsPerSecond : 0.0;

    window.removeFromDesktop();
    processor.editorBeingDeleted (editor.get());
}
BENCHMARK (EditorWithAudio)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
