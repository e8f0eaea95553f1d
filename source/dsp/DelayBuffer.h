#pragma once

#include "dsp/FiniteValues.h"

#include <array>
#include <cmath>
#include <vector>

namespace kelvo::dsp
{
/** The linear interpolation of every tap: `fraction` of the way from s0 to s1. */
inline float interpolate (float s0, float s1, float fraction) noexcept
{
    return s0 + (s1 - s0) * fraction;
}

/** Two channels of delay memory, allocated once at the largest size ever needed.

    Only the first `usedLength` samples of each channel take part in a line; the
    caller owns the write index, which both of the processor's lines share.
*/
class DelayBuffer
{
public:
    /** ceil (4 s × 192 kHz) + 2: the longest delay at the highest supported rate. */
    static constexpr int capacity = 768002;
    static constexpr int numChannels = 2;

    DelayBuffer();

    void clear() noexcept;

    /** Linear-interpolated tap `length` samples behind `writePosition`. */
    float read (int channel, int writePosition, float length, int usedLength) const noexcept
    {
        const auto* samples = channels[(size_t) channel].data();
        const auto tap = tapAt (writePosition, length, usedLength);
        return interpolate (finiteOrZero (samples[tap.index]), finiteOrZero (samples[tap.next]),
                            tap.fraction);
    }

    /** The same tap from the samples of a line that holds only finite values (every sample
        written through write() or cleaned otherwise), which therefore need no check. */
    static float readFinite (const float* samples, int writePosition, float length, int usedLength) noexcept
    {
        const auto tap = tapAt (writePosition, length, usedLength);
        return interpolate (samples[tap.index], samples[tap.next], tap.fraction);
    }

    void write (int channel, int position, float value) noexcept
    {
        channels[(size_t) channel][(size_t) position] = finiteOrZero (value);
    }

    float* getChannel (int channel) noexcept { return channels[(size_t) channel].data(); }
    const float* getChannel (int channel) const noexcept { return channels[(size_t) channel].data(); }

    static float finiteOrZero (float x) noexcept { return kelvo::dsp::finiteOrZero (x); }

private:
    struct Tap
    {
        int index;
        int next;
        float fraction;
    };

    static Tap tapAt (int writePosition, float length, int usedLength) noexcept
    {
        auto p = (float) writePosition - length;

        if (p < 0.0f)
            p += (float) usedLength;

        const auto i0 = (int) p;
        return { i0, i0 + 1 == usedLength ? 0 : i0 + 1, p - (float) i0 };
    }

    std::array<std::vector<float>, numChannels> channels;
};

/** Samples of the line in use at `sampleRate`: 4 s plus the two guard samples. */
int usedDelayLength (double sampleRate) noexcept;
} // namespace kelvo::dsp
