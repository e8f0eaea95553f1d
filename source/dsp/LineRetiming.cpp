/*
 * Resamples the newest part of a ring buffer within the same storage. The samples are first
 * unrolled into a scratch vector, oldest first, then the line is cleared and the stretched copy
 * written back. The scratch size carries the old sample count from the first step to the last.
 */
#include "dsp/LineRetiming.h"

#include "dsp/FiniteValues.h"

#include <algorithm>
#include <cassert>

namespace kelvo::dsp
{
namespace
{
    void copyNewest (std::span<const float> line, int oldLength, int writePosition, int count,
                     std::vector<float>& copy)
    {
        copy.resize ((size_t) count);
        // Adding oldLength keeps the index from going negative: with oldLength 10, writePosition 3
        // and count 4 it reads 9, 0, 1, 2.
        for (int i = 0; i < count; ++i)
            copy[(size_t) i] = line[(size_t) ((writePosition + i + oldLength - count) % oldLength)];
    }

    void writeStretched (std::span<float> line, int newLength, int newCount, const std::vector<float>& copy)
    {
        const auto oldCount = (int) copy.size();
        const auto start = (size_t) (newLength - newCount);

        for (int i = 0; i < newCount; ++i)
        {
            // x stays below oldCount because i stays below newCount; going from 4 samples to 8, i
            // = 3 gives x = 1.5, halfway between copy[1] and copy[2].
            const auto x = (double) i * oldCount / newCount;
            const auto j = (int) x;
            const auto a = copy[(size_t) j];
            const auto b = copy[(size_t) ((j + 1) % oldCount)];
            // The processor reads its lines unchecked, so even an overflow of the interpolation is
            // stored as silence.
            const auto value = a + (b - a) * (float) (x - j);
            line[start + (size_t) i] = finiteOrZero (value);
        }
    }
} // namespace

void retimeLineTail (std::span<float> line, int oldLength, int writePosition, int oldCount, int newLength,
                     int newCount, std::vector<float>& scratch)
{
    assert (oldCount >= 1 && oldCount <= oldLength && oldLength <= (int) line.size());
    assert (newCount >= 1 && newCount <= newLength && newLength <= (int) line.size());

    // The copy has to come first, since the fill wipes the samples it reads.
    copyNewest (line, oldLength, writePosition, oldCount, scratch);
    std::fill (line.begin(), line.end(), 0.0f);
    writeStretched (line, newLength, newCount, scratch);
}
} // namespace kelvo::dsp
