// Cost of the loop echo alone per stereo frame at 48 kHz, in each of its modes, fully faded
// in on a loop of noise: the largest part of what a locked loop adds to the signal path.

#include "dsp/LoopEcho.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
// inRuns: a block of 512 frames at a time, as the processor's steady blocks hand it over.
void runEcho (benchmark::State& state, bool jitter, bool inRuns)
{
    auto echo = std::make_unique<kelvo::dsp::LoopEcho>();
    echo->prepare (48000.0, true);

    std::minstd_rand random (5);
    std::uniform_real_distribution<float> level (-0.25f, 0.25f);
    std::vector<float> input (4096);
    for (auto& x : input)
        x = level (random);

    // Past the longest fade-in, so every frame does the echo's full work.
    for (int i = 0; i < 3 * 48000 + 10; ++i)
        echo->process (input[(size_t) i % input.size()], 0.0f, 24000.0f, true, jitter);

    std::vector<float> negated (input.size()), lengths (512, 24000.0f), left (512), right (512);
    for (size_t i = 0; i < input.size(); ++i)
        negated[i] = -input[i];

    size_t index = 0;
    for (auto _ : state)
    {
        if (inRuns)
        {
            echo->process (input.data() + index, negated.data() + index, lengths.data(), left.data(),
                           right.data(), 512, true, jitter);
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
            index = (index + 512) % input.size();
            continue;
        }

        for (int i = 0; i < 512; ++i, index = (index + 1) % input.size())
        {
            const auto out = echo->process (input[index], -input[index], 24000.0f, true, jitter);
            benchmark::DoNotOptimize (out);
        }
    }

    state.counters["ns_per_frame"] = benchmark::Counter (
        (double) state.iterations() * 512, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

static void LoopEchoJitter (benchmark::State& state)
{
    runEcho (state, true, false);
}
BENCHMARK (LoopEchoJitter);

static void LoopEchoJitterInBlocks (benchmark::State& state)
{
    runEcho (state, true, true);
}
BENCHMARK (LoopEchoJitterInBlocks);

static void LoopEchoPingPong (benchmark::State& state)
{
    runEcho (state, false, false);
}
BENCHMARK (LoopEchoPingPong);

static void LoopEchoPingPongInBlocks (benchmark::State& state)
{
    runEcho (state, false, true);
}
BENCHMARK (LoopEchoPingPongInBlocks);
