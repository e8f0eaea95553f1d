#pragma once

#include "dsp/DelayBuffer.h"
#include "dsp/Inlining.h"
#include "dsp/LockLoop.h"
#include "dsp/SignalStages.h"
#include "dsp/StereoRouting.h"

#include <algorithm>
#include <array>
#include <cassert>

// The line runs of the steady block loop: stretches of samples over which the delay lines are read,
// written and mixed as plain loops, for delays longer than the stretch.
namespace kelvo::dsp::lineruns
{
// The lines of a steady block whose lock section is idle and whose loop line mirrors the
// free-running one, with what they need per block.
struct MirroredLines
{
    float* const* delay;
    float* const* loop;
    int length;
    float delayLength;
    float sourceGain, feedback, pingPong, width, wetGain, dryGain;
};

constexpr int longestLineRun = 64;
using LineRun = std::array<float, longestLineRun>;

// The taps of a run of samples from `position` on, `tapLength` behind each, from each channel of a
// line, exactly as DelayBuffer::readFinite reads them one at a time. The channels share their
// positions, which are worked out once.
template <int numChannels>
KELVO_ALWAYS_INLINE void readLineRun (const float* const* line, int length, float tapLength, int position,
                                      int count, float* const* taps) noexcept
{
    // A whole number of samples, as every locked length is, puts each tap exactly on a sample, with a
    // fraction of 0: (float) (position + j) - tapLength is then exact, and so is the wrap. Unless the
    // run crosses the start or the end of the line, its taps lie one after the other.
    if (const auto behind = (float) position - tapLength;
        tapLength == (float) (int) tapLength && (behind >= 0.0f || behind + (float) count <= 0.0f))
    {
        const auto firstIndex = (int) (behind < 0.0f ? behind + (float) length : behind);

        if (firstIndex + count < length)
        {
            for (int c = 0; c < numChannels; ++c)
            {
                const auto* s = line[c] + firstIndex;
                auto* tap = taps[c];
                // The interpolation is kept, with its fraction of 0, rather than copying s[j]: a zero
                // sample then comes out with the sign the one-at-a-time read gives it, bit for bit.
                for (int j = 0; j < count; ++j)
                    tap[j] = interpolate (s[j], s[j + 1], 0.0f);
            }
            return;
        }
    }

    std::array<int, longestLineRun> first;
    LineRun fraction;
    const auto lineLength = (float) length;
    const auto tapAt = [tapLength, lineLength, position] (int j) noexcept
    {
        const auto behind = (float) (position + j) - tapLength;
        return behind + (behind < 0.0f ? lineLength : 0.0f);
    };
    const auto firstIndex = (int) tapAt (0);
    auto outOfStep = 0;

    for (int j = 0; j < count; ++j)
    {
        const auto p = tapAt (j);
        const auto index = (int) p;
        first[(size_t) j] = index;
        fraction[(size_t) j] = p - (float) index;
        outOfStep += index != firstIndex + j ? 1 : 0;
    }

    // Mostly the run reads one stretch of the line, which needs no index per sample.
    const auto inStep = outOfStep == 0 && firstIndex + count < length;

    for (int c = 0; c < numChannels; ++c)
    {
        auto* tap = taps[c];

        if (inStep)
        {
            const auto* s = line[c] + firstIndex;
            for (int j = 0; j < count; ++j)
                tap[j] = interpolate (s[j], s[j + 1], fraction[(size_t) j]);
            continue;
        }

        const auto* samples = line[c];
        for (int j = 0; j < count; ++j)
        {
            const auto i0 = first[(size_t) j];
            const auto i1 = i0 + 1 == length ? 0 : i0 + 1;
            tap[j] = interpolate (samples[i0], samples[i1], fraction[(size_t) j]);
        }
    }
}

// A run of samples from `position` on that does not wrap the write index, with a delay longer
// than the run, so that no tap reads a sample the run writes. The taps are therefore read first,
// then the values written and the mixed signal worked out, and the writes made last: plain loops
// over the run that the compiler does several samples at a time, with the stages of a sample at a
// time.
template <int numChannels>
void runMirroredLines (const MirroredLines& lines, const float* const* input, float* const* mixed,
                       int position, int count) noexcept
{
    constexpr auto stereo = numChannels == 2;
    assert (count <= longestLineRun && position + count <= lines.length);

    if (count <= 0)
        return;

    // Every write into the lines is cleaned, so their samples are finite.
    std::array<LineRun, 2> taps;
    float* const tapRuns[2]{ taps[0].data(), taps[1].data() };
    readLineRun<numChannels> (lines.delay, lines.length, lines.delayLength, position, count, tapRuns);

    std::array<LineRun, 2> written;

    for (int j = 0; j < count; ++j)
    {
        const auto jj = (size_t) j;
        const auto a = lines.sourceGain * input[0][j];

        if constexpr (stereo)
        {
            const auto b = lines.sourceGain * input[1][j];
            const auto live =
                liveLineFrame ({ a, b }, { taps[0][jj], taps[1][jj] }, lines.pingPong, lines.feedback);
            written[0][jj] = live.written.left;
            written[1][jj] = live.written.right;

            // The wet signal is the loop tap, which mirrors the live one, widened; mixed with the
            // dry signal here already.
            const auto widened = applyWidth ({ taps[0][jj], taps[1][jj] }, lines.width);
            mixed[0][j] = dryWetMix (widened.left, lines.wetGain, a, lines.dryGain);
            mixed[1][j] = dryWetMix (widened.right, lines.wetGain, b, lines.dryGain);
        }
        else
        {
            written[0][jj] = delayLineWrite (a, taps[0][jj], lines.feedback);
            mixed[0][j] = dryWetMix (taps[0][jj], lines.wetGain, a, lines.dryGain);
        }
    }

    for (int c = 0; c < numChannels; ++c)
    {
        auto* delay = lines.delay[c] + position;
        auto* loop = lines.loop[c] + position;

        for (int j = 0; j < count; ++j)
        {
            delay[j] = written[(size_t) c][(size_t) j];
            loop[j] = written[(size_t) c][(size_t) j];
        }
    }
}

// The two lines of a steady chunk while they differ (locked, or not yet back in step), with both
// lengths fixed and longer than the chunk, so that no tap reads a sample the run writes.
struct LockedLines
{
    float* const* delay;
    float* const* loop;
    int length;
    float delayLength, loopLength;
    float sourceGain, feedback, pingPong, loopCrossing, lockAmount, saturation;
};

// Where a locked run leaves the taps the lock section needs of each sample, per channel.
struct LockedRunOutput
{
    float* loopTap[2];
    float* liveTap[2];
};

// A run of samples from `position` on that does not wrap the write index: both lines are written
// as the sample loop writes them, and their taps gathered for the lock section. The loop line's
// writes are those a steady chunk would otherwise leave until after its reads; no read of the
// chunk reaches them, the loop being longer than the chunk. Plain loops over the run, with the
// arithmetic of a sample at a time.
template <int numChannels>
void runLockedLines (const LockedLines& lines, const float* const* input, const LockedRunOutput& out,
                     int position, int count) noexcept
{
    constexpr auto stereo = numChannels == 2;
    assert (count <= longestLineRun && position + count <= lines.length);

    readLineRun<numChannels> (lines.delay, lines.length, lines.delayLength, position, count, out.liveTap);
    readLineRun<numChannels> (lines.loop, lines.length, lines.loopLength, position, count, out.loopTap);

    // Worked out into arrays of its own and copied out after, so that the loop stores nowhere its
    // loads could come from and the compiler runs it four samples at a time.
    std::array<LineRun, 2> written, feeds, crossed;

    for (int j = 0; j < count; ++j)
    {
        const auto jj = (size_t) j;
        const auto a = lines.sourceGain * input[0][j];

        if constexpr (stereo)
        {
            const auto b = lines.sourceGain * input[1][j];
            const auto live = liveLineFrame ({ a, b }, { out.liveTap[0][j], out.liveTap[1][j] },
                                             lines.pingPong, lines.feedback);
            const auto l = crossTaps ({ out.loopTap[0][j], out.loopTap[1][j] }, lines.loopCrossing);
            written[0][jj] = live.written.left;
            written[1][jj] = live.written.right;
            feeds[0][jj] = live.feed.left;
            feeds[1][jj] = live.feed.right;
            crossed[0][jj] = l.left;
            crossed[1][jj] = l.right;
        }
        else
        {
            written[0][jj] = delayLineWrite (a, out.liveTap[0][j], lines.feedback);
            feeds[0][jj] = a;
            crossed[0][jj] = out.loopTap[0][j];
        }
    }

    for (int c = 0; c < numChannels; ++c)
    {
        const auto k = (size_t) c;
        std::copy_n (written[k].data(), count, lines.delay[c] + position);
        lock::loopWriteRun (feeds[k].data(), crossed[k].data(), lines.loop[c] + position, count,
                            lines.feedback, lines.lockAmount, lines.saturation);
    }
}
} // namespace kelvo::dsp::lineruns
