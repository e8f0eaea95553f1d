// The time knob's shadow scan alone, one thread: one group of four neighbouring frames at the bank's
// size, every row, with the coarse visibility the single-precision shading uses. The height map and
// the screen grid are made once, outside the timing. The WithoutAvx2 row keeps to SSE2 even where
// the processor has AVX2 (and is the one to run under tools that cannot follow AVX2).

#include "controls/knobframes/KnobFrameBank.h"
#include "controls/knobframes/TimeKnobShadows.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{
using namespace varevid::knob;
using namespace varevid::knob::timeknob;

void scanGroupOfFrames (benchmark::State& state, ScanInstructions instructions)
{
    const HeightMap map (1);
    const auto grid = makeScreenGrid (256, 1);

    std::array<Rotation, 4> rotations{};
    for (size_t i = 0; i < rotations.size(); ++i)
        rotations[i] = FrameTurn::of (FrameBank::angleOfFrame (40 + (int) i)).rot;

    std::array<FrameShadows, 4> shadows;
    for (auto _ : state)
    {
        ShadowScans scans (map, grid, rotations.data(), (int) rotations.size(), shadows.data(), true,
                           instructions);
        for (int top = 0; top < grid.size; top += 8)
            scans.scanRows (top, std::min (top + 8, grid.size));
        benchmark::DoNotOptimize (shadows[0].coarse.data());
        benchmark::ClobberMemory();
    }
}

void BM_TimeKnobShadowScan (benchmark::State& state)
{
    scanGroupOfFrames (state, ScanInstructions::widest);
}

void BM_TimeKnobShadowScanWithoutAvx2 (benchmark::State& state)
{
    scanGroupOfFrames (state, ScanInstructions::upToSse2);
}
} // namespace

BENCHMARK (BM_TimeKnobShadowScan)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (50)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);
BENCHMARK (BM_TimeKnobShadowScanWithoutAvx2)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (50)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);
