#include "processor/DisplayFeed.h"

#include <algorithm>
#include <cmath>

namespace
{
// The outline samples one loop length in 455 half-bin steps, so neighbouring bins
// share their edges; each bin looks at about seven evenly spaced samples at most.
constexpr int64_t binSteps = 455;
constexpr int samplesPerBinLook = 6;

// (2 k len) / binSteps for k = 0, 1, 2, ..., stepped without dividing: the numerator grows by
// 2 len each step, so the quotient grows by (2 len) / binSteps and carries from the remainder.
class BinEdges
{
public:
    struct Edge
    {
        int quotient = 0;
        int remainder = 0;
    };

    explicit BinEdges (int len) noexcept
        : wholeSteps ((int) ((2 * (int64_t) len) / binSteps))
        , partSteps ((int) ((2 * (int64_t) len) % binSteps))
    {
    }

    static Edge start() noexcept { return {}; }

    Edge next (Edge edge) const noexcept
    {
        // The carry as arithmetic, not a branch: it comes and goes irregularly from bin to bin.
        edge.remainder += partSteps;
        const auto carry = (int) (edge.remainder >= (int) binSteps);
        edge.remainder -= carry * (int) binSteps;
        edge.quotient += wholeSteps + carry;
        return edge;
    }

private:
    int wholeSteps, partSteps;
};

// The looks before the end of the buffer, then those past it, from its beginning: start lies in
// [0, bufferLength) and j below the loop length, so they wrap at most once. A division per look
// cost more than the rest of the outline.
template <bool stereo>
float binPeak (const float* left, const float* right, int bufferLength, int64_t start, int lo,
               int hi) noexcept
{
    auto peak = 0.0f;
    const auto stride = std::max (1, (hi - lo) / samplesPerBinLook);
    const auto look = [&] (int64_t index) noexcept
    {
        peak = std::max (peak, std::abs (left[(size_t) index]));
        if constexpr (stereo)
            peak = std::max (peak, std::abs (right[(size_t) index]));
    };

    const auto beforeEnd = (int) std::min ((int64_t) hi, (int64_t) bufferLength - start);
    auto j = lo;

    for (; j < beforeEnd; j += stride)
        look (start + j);

    for (; j < hi; j += stride)
        look (start + j - bufferLength);

    return peak;
}
} // namespace

void DisplayFeed::prepare (float sampleRate, float filterHz) noexcept
{
    displaySampleRate = sampleRate;
    envelopeActivity = 0.0f;
    cutoffHz = filterHz;

    for (auto& peak : peakLevels)
        peak.store (0.0f, std::memory_order_relaxed);
}

void DisplayFeed::raisePeak (int index, float magnitude) noexcept
{
    // A load and a store, not a read-modify-write: a reader's exchange that falls in
    // between loses or repeats one block's peak, which a meter never shows.
    auto& peak = peakLevels[(size_t) index];
    peak.store (std::max (peak.load (std::memory_order_relaxed), magnitude), std::memory_order_relaxed);
}

void DisplayFeed::publishBlock (int numSamples, float loopLength, float lockAmountNow) noexcept
{
    samplesProcessed.fetch_add (numSamples);
    loopLengthSamples.store (loopLength, std::memory_order_relaxed);
    lockAmount.store (lockAmountNow, std::memory_order_relaxed);
}

void DisplayFeed::writeSnapshot (const float* left, const float* right, int bufferLength,
                                 int writePosition) noexcept
{
    auto& slot = snapshots[(size_t) writerSlot];

    const auto len = std::clamp ((int) loopLengthSamples.load (std::memory_order_relaxed), 1,
                                 std::max (1, bufferLength - 2));
    const auto phase = (int) (samplesProcessed.load (std::memory_order_relaxed) % len);
    auto start = (int64_t) writePosition - len - phase;
    while (start < 0)
        start += bufferLength;

    slot.lengthSamples = len;
    slot.phaseSamples = phase;

    // Bin i spans (2i len) / binSteps up to (2i + 2) len / binSteps. Both edges come from one
    // running quotient and remainder: two 64-bit divisions per bin cost more than the looks.
    const BinEdges edges (len);
    auto edge = edges.start();

    for (int i = 0; i < LoopSnapshot::numBins; ++i)
    {
        const auto lo = edge.quotient;
        edge = edges.next (edge);
        const auto hi = std::min (std::max (edge.quotient, lo + 1), len);
        if (lo >= hi)
            slot.peaks[(size_t) i] = 0.0f;
        else if (right != nullptr)
            slot.peaks[(size_t) i] = binPeak<true> (left, right, bufferLength, start, lo, hi);
        else
            slot.peaks[(size_t) i] = binPeak<false> (left, nullptr, bufferLength, start, lo, hi);
    }

    writerSlot = middleSlot.exchange (writerSlot | freshFlag) & slotMask;
}

const LoopSnapshot& DisplayFeed::readSnapshot() noexcept
{
    if ((middleSlot.load() & freshFlag) != 0)
        readerSlot = middleSlot.exchange (readerSlot) & slotMask;

    return snapshots[(size_t) readerSlot];
}

std::array<float, 4> DisplayFeed::takePeaks() noexcept
{
    std::array<float, 4> taken{};
    for (size_t i = 0; i < taken.size(); ++i)
        taken[i] = peakLevels[i].exchange (0.0f);
    return taken;
}
