// First-use cost of the knob images an editor pays once per process: both frame banks and both
// shadow images, on one thread and spread over the default number of render threads. Times are
// wall clock (real_time) with the process's CPU time alongside.

#include "controls/knobframes/KnobFrameBank.h"
#include "controls/knobframes/KnobRaycaster.h"
#include "controls/knobframes/TimeKnobHeightMap.h"
#include "controls/knobframes/TimeKnobRenderer.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace varevid::knob;

int threadsFor (const benchmark::State& state)
{
    return state.range (0) == 0 ? defaultRenderThreads() : (int) state.range (0);
}

void BM_GraphiteKnobBank (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (renderGraphiteKnobBank (192, threadsFor (state)));
}

void BM_TimeKnobBank (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (renderTimeKnobBank (256, threadsFor (state)));
}

/** The same bank shaded with SSE2 vectors only, as on processors without AVX2. */
void BM_TimeKnobBankWithoutAvx2 (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (
            renderTimeKnobBank (256, threadsFor (state), TimeKnobShading::fastWithoutAvx2));
}

/** The time knob's height map alone: the set-up every frame of its bank waits for. */
void BM_TimeKnobHeightMap (benchmark::State& state)
{
    for (auto _ : state)
    {
        const timeknob::HeightMap map (threadsFor (state));
        benchmark::DoNotOptimize (map.sample<false> (0.0, 0.0));
    }
}

void BM_KnobShadowImages (benchmark::State& state)
{
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (renderKnobShadowImage (KnobProfile::tallKnob, threadsFor (state)));
        benchmark::DoNotOptimize (renderKnobShadowImage (KnobProfile::lowDome, threadsFor (state)));
    }
}

/** Everything an editor's first opening renders. */
void BM_AllKnobImages (benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto threads = threadsFor (state);
        benchmark::DoNotOptimize (renderGraphiteKnobBank (192, threads));
        benchmark::DoNotOptimize (renderTimeKnobBank (256, threads));
        benchmark::DoNotOptimize (renderKnobShadowImage (KnobProfile::tallKnob, threads));
        benchmark::DoNotOptimize (renderKnobShadowImage (KnobProfile::lowDome, threads));
    }
}

/** The same as an editor's first opening leaves it: every image kept alive until all are made,
    as the process keeps them, so that none reuses memory another has just given back; they are
    freed outside the timing. */
void BM_AllKnobImagesKept (benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto threads = threadsFor (state);
        auto graphite = renderGraphiteKnobBank (192, threads);
        auto timeKnob = renderTimeKnobBank (256, threads);
        auto tallShadow = renderKnobShadowImage (KnobProfile::tallKnob, threads);
        auto lowShadow = renderKnobShadowImage (KnobProfile::lowDome, threads);
        benchmark::DoNotOptimize (graphite);
        benchmark::DoNotOptimize (timeKnob);
        benchmark::DoNotOptimize (tallShadow);
        benchmark::DoNotOptimize (lowShadow);

        state.PauseTiming();
        graphite = {};
        timeKnob = {};
        tallShadow = {};
        lowShadow = {};
        state.ResumeTiming();
    }
}

// Argument: thread count, 0 for the default the process-wide images use.
void threadCounts (benchmark::internal::Benchmark* b)
{
    b->ArgName ("threads")
        ->Arg (1)
        ->Arg (2)
        ->Arg (0)
        ->Unit (benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime();
}
} // namespace

BENCHMARK (BM_GraphiteKnobBank)->Apply (threadCounts)->Iterations (3);
BENCHMARK (BM_TimeKnobBank)->Apply (threadCounts)->Iterations (3);
BENCHMARK (BM_TimeKnobBankWithoutAvx2)->Apply (threadCounts)->Iterations (3);
BENCHMARK (BM_TimeKnobHeightMap)->Apply (threadCounts)->Iterations (10);
BENCHMARK (BM_KnobShadowImages)->Apply (threadCounts)->Iterations (3);
BENCHMARK (BM_AllKnobImages)->Apply (threadCounts)->Iterations (3);
BENCHMARK (BM_AllKnobImagesKept)->Apply (threadCounts)->Iterations (3);
