// Cost of one loop outline, the display work a block pays about sixty times a second, for a
// short, a medium and the longest loop a 48 kHz line can hold.

#include "processor/DisplayFeed.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
void LoopOutline (benchmark::State& state)
{
    constexpr int bufferLength = 192002;
    const auto loopLength = (float) state.range (0);

    std::minstd_rand random (3);
    std::uniform_real_distribution<float> level (-1.0f, 1.0f);
    std::vector<float> left (bufferLength), right (bufferLength);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = level (random);
        right[i] = level (random);
    }

    auto feed = std::make_unique<DisplayFeed>();
    int writePosition = 0;

    for (auto _ : state)
    {
        feed->publishBlock (512, loopLength, 1.0f);
        feed->writeSnapshot (left.data(), right.data(), bufferLength, writePosition);
        benchmark::DoNotOptimize (feed->readSnapshot().peaks.data());
        writePosition = (writePosition + 512) % bufferLength;
    }
}
} // namespace

BENCHMARK (LoopOutline)->Arg (300)->Arg (18000)->Arg (191998);
