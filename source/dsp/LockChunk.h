#pragma once

#include "dsp/LockLoop.h"
#include "dsp/LoopEcho.h"
#include "dsp/StereoRouting.h"

#include <algorithm>
#include <array>

// The lock section's part of a steady chunk (DelayEngine's block loop): what the line loop gathers
// for it, the loop line's writes and the mix of the lock output into the chunk's wet signal.
namespace kelvo::dsp::steadychunks
{
constexpr int steadyChunkLength = 64;
using ChunkChannels = std::array<std::array<float, steadyChunkLength>, 2>;

// The lock section's share of a steady chunk: gathered while the lines run, then handed to the loop
// echo as one run and mixed into the chunk's wet signal.
struct LockChunk
{
    ChunkChannels lockOut, liveTap, echo, feed, crossedTap;
    std::array<float, steadyChunkLength> loopLength, written;
    bool oneLoopLength = false; // every sample of the chunk has the same loop length
};

// A steady chunk may leave its loop-line writes until after its reads when no read can reach them:
// every read lies at least the loop length behind its sample, and a loop that grows does so from
// the length it has.
inline bool deferLoopWrites (float shortestLoopLength) noexcept
{
    return shortestLoopLength >= (float) (steadyChunkLength + 2);
}

// The loop-line writes of a steady chunk, one channel at a time as plain loops.
template <int numChannels>
void writeLoopChunk (LockChunk& lockChunk, float* const* loopLine, int lineLength, int firstPosition,
                     int numSamples, float feedback, float lockAmount, float saturation) noexcept
{
    auto& written = lockChunk.written;
    const auto beforeWrap = std::min (numSamples, lineLength - firstPosition);

    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        auto* line = loopLine[c];
        const auto* feed = lockChunk.feed[c].data();
        const auto* tap = lockChunk.crossedTap[c].data();

        // Straight into the line, unless the chunk's positions wrap round its end.
        if (beforeWrap == numSamples)
        {
            lock::loopWriteRun (feed, tap, line + firstPosition, numSamples, feedback, lockAmount,
                                saturation);
            continue;
        }

        lock::loopWriteRun (feed, tap, written.data(), numSamples, feedback, lockAmount, saturation);
        std::copy_n (written.data(), beforeWrap, line + firstPosition);
        std::copy_n (written.data() + beforeWrap, numSamples - beforeWrap, line);
    }
}

// The steady loop's counterpart of lockOutput and the wet mix for a whole chunk, whose loop taps,
// live taps and loop lengths the line loop has gathered.
template <int numChannels>
void mixLockChunk (LockChunk& lockChunk, LoopEcho& loopEcho, bool echoOn, bool jitterOn,
                   const float* keyLevels, const float* ringSines, int numSamples, float duck,
                   float lockAmount, float ringDepth, float width, ChunkChannels& wet) noexcept
{
    constexpr auto stereo = numChannels == 2;
    auto& out = lockChunk.lockOut;
    auto& echo = lockChunk.echo;

    for (size_t c = 0; c < (size_t) numChannels; ++c)
        lock::ringModulateRun (out[c].data(), ringSines, numSamples, ringDepth);

    // A chunk with one loop length spares the echo looking for where the length changes.
    const auto* loopRight = out[stereo ? 1 : 0].data();

    if (lockChunk.oneLoopLength)
        loopEcho.process (out[0].data(), loopRight, lockChunk.loopLength[0], echo[0].data(), echo[1].data(),
                          numSamples, echoOn, jitterOn);
    else
        loopEcho.process (out[0].data(), loopRight, lockChunk.loopLength.data(), echo[0].data(),
                          echo[1].data(), numSamples, echoOn, jitterOn);

    // The stages of lockOutput and the wet mix per sample, in one plain loop over the chunk that keeps
    // each sample's values in registers from the echo's addition to the width.
    const auto n = (size_t) numSamples;

    for (size_t j = 0; j < n; ++j)
    {
        const auto duckGain = lock::duckGain (duck, keyLevels[j], lockAmount);

        if constexpr (stereo)
        {
            const auto left = lock::withEcho (out[0][j], echo[0][j], lockAmount);
            const auto right = lock::withEcho (out[1][j], echo[1][j], lockAmount);
            const auto widened =
                applyWidth ({ lock::wetMix (left, lockChunk.liveTap[0][j], duckGain, lockAmount),
                              lock::wetMix (right, lockChunk.liveTap[1][j], duckGain, lockAmount) },
                            width);
            wet[0][j] = widened.left;
            wet[1][j] = widened.right;
        }
        else
        {
            const auto mono = lock::withEcho (out[0][j], lock::monoEcho (echo[0][j], echo[1][j]), lockAmount);
            wet[0][j] = lock::wetMix (mono, lockChunk.liveTap[0][j], duckGain, lockAmount);
        }
    }
}
} // namespace kelvo::dsp::steadychunks
