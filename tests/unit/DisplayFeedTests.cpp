#include "processor/DisplayFeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// A loop line whose current loop (the len samples that began len + phase samples
// before the write position, phase being how far the current pass has got) holds
// 1, 2, ..., len, while everything outside it holds a magnitude no loop sample has.
struct LoopLine
{
    LoopLine (int bufferLengthIn, int writePositionIn, int len, int64_t processed)
        : bufferLength (bufferLengthIn)
        , writePosition (writePositionIn)
        , left ((size_t) bufferLengthIn, -1.0e6f)
        , right ((size_t) bufferLengthIn, 0.0f)
    {
        const auto phase = (int) (processed % len);
        auto start = writePosition - len - phase;
        while (start < 0)
            start += bufferLength;
        for (int j = 0; j < len; ++j)
            left[(size_t) ((start + j) % bufferLength)] = (float) (j + 1);
    }

    int bufferLength;
    int writePosition;
    std::vector<float> left, right;
};

std::unique_ptr<DisplayFeed> feedAfterBlock (int64_t processed, float loopLength)
{
    auto feed = std::make_unique<DisplayFeed>();
    feed->publishBlock ((int) processed, loopLength, 1.0f);
    return feed;
}

// The outline a feed draws of line after processed samples with a loop of len.
LoopSnapshot outlineOf (const LoopLine& line, int64_t processed, int len)
{
    auto feed = feedAfterBlock (processed, (float) len);
    feed->writeSnapshot (line.left.data(), line.right.data(), line.bufferLength, line.writePosition);
    return feed->readSnapshot();
}
} // namespace

TEST (DisplayFeed, SnapshotOutlinesOneLoopLengthFromTheLoopsOwnBeginning)
{
    // 455 samples: bin i covers exactly samples 2i and 2i + 1 of the loop.
    const LoopLine line (2000, 300, 455, 1234);
    const auto snapshot = outlineOf (line, 1234, 455);

    EXPECT_EQ (snapshot.lengthSamples, 455);
    EXPECT_EQ (snapshot.phaseSamples, 1234 % 455);
    for (int i = 0; i < LoopSnapshot::numBins - 1; ++i)
        ASSERT_EQ (snapshot.peaks[(size_t) i], (float) (2 * i + 2)) << "bin " << i;
    EXPECT_EQ (snapshot.peaks.back(), 455.0f);
}

TEST (DisplayFeed, EveryBinOfAShortLoopReadsAtLeastOneSampleAndNoneReadsOutsideIt)
{
    for (const auto len : { 1, 2, 99, 100, 101, 227, 228, 229, 5000 })
    {
        SCOPED_TRACE (len);
        const LoopLine line (6000, 17, len, 0);
        const auto snapshot = outlineOf (line, 0, len);

        for (const auto peak : snapshot.peaks)
        {
            ASSERT_GE (peak, 1.0f);
            ASSERT_LE (peak, (float) len);
        }
    }
}

TEST (DisplayFeed, BinEdgesAndLooksFollowTheIntegerDivisionsForAnyLength)
{
    // The loop holds 1, 2, ..., len, so a bin's peak is one past the last sample it looked at:
    // lo + stride * ((hi - 1 - lo) / stride), with the edges and stride by plain division.
    const auto expectedPeak = [] (int len, int bin)
    {
        const auto lo = (int) ((2 * bin * (int64_t) len) / 455);
        const auto hi =
            std::min ((int) std::max (((2 * bin + 2) * (int64_t) len) / 455, (int64_t) lo + 1), len);
        if (lo >= hi)
            return 0.0f;
        const auto stride = std::max (1, (hi - lo) / 6);
        return (float) (lo + stride * ((hi - 1 - lo) / stride) + 1);
    };

    for (const auto len : { 3, 454, 455, 456, 909, 911, 18000, 26471, 191998 })
    {
        SCOPED_TRACE (len);
        const LoopLine line (192002, 1000, len, 777);
        const auto snapshot = outlineOf (line, 777, len);

        for (int i = 0; i < LoopSnapshot::numBins; ++i)
            ASSERT_EQ (snapshot.peaks[(size_t) i], expectedPeak (len, i)) << "bin " << i;
    }
}

TEST (DisplayFeed, LoopLengthBeyondTheBufferIsClampedAndTheRightChannelCounts)
{
    std::vector<float> left (100, 0.0f), right (100, 0.0f);
    right[42] = -0.75f;
    auto feed = feedAfterBlock (0, 1.0e6f);

    feed->writeSnapshot (left.data(), right.data(), 100, 0);
    const auto& snapshot = feed->readSnapshot();

    EXPECT_EQ (snapshot.lengthSamples, 98);
    EXPECT_EQ (*std::max_element (snapshot.peaks.begin(), snapshot.peaks.end()), 0.75f);
}

TEST (DisplayFeed, ReaderGetsTheNewestSnapshotAndKeepsItUntilANewOneArrives)
{
    std::vector<float> silence (1000, 0.0f);
    DisplayFeed feed;

    EXPECT_EQ (feed.readSnapshot().lengthSamples, 0) << "nothing published yet";

    for (const auto len : { 10.0f, 20.0f })
    {
        feed.loopLengthSamples = len;
        feed.writeSnapshot (silence.data(), silence.data(), 1000, 0);
    }
    EXPECT_EQ (feed.readSnapshot().lengthSamples, 20) << "the first snapshot is overwritten";
    EXPECT_EQ (feed.readSnapshot().lengthSamples, 20) << "no new snapshot: the reader keeps its own";

    feed.loopLengthSamples = 30.0f;
    feed.writeSnapshot (silence.data(), silence.data(), 1000, 0);
    EXPECT_EQ (feed.readSnapshot().lengthSamples, 30);
}

TEST (DisplayFeed, PeaksRiseUntilTakenAndPreparationClearsThem)
{
    DisplayFeed feed;
    feed.raisePeak (0, 0.5f);
    feed.raisePeak (0, 0.25f);
    feed.raisePeak (3, 0.9f);

    EXPECT_EQ (feed.takePeaks(), (std::array<float, 4>{ 0.5f, 0.0f, 0.0f, 0.9f }));
    EXPECT_EQ (feed.takePeaks(), (std::array<float, 4>{}));

    feed.raisePeak (1, 0.3f);
    feed.prepare (96000.0f, 440.0f);
    EXPECT_EQ (feed.takePeaks(), (std::array<float, 4>{}));
    EXPECT_EQ (feed.displaySampleRate.load(), 96000.0f);
    EXPECT_EQ (feed.cutoffHz.load(), 440.0f);
    EXPECT_EQ (feed.envelopeActivity.load(), 0.0f);
}

TEST (DisplayFeed, BlocksCountSamplesAndPublishTheLoopState)
{
    DisplayFeed feed;
    feed.publishBlock (512, 24000.0f, 0.25f);
    feed.publishBlock (0, 23999.0f, 0.5f);

    EXPECT_EQ (feed.samplesProcessed.load(), 512);
    EXPECT_EQ (feed.loopLengthSamples.load(), 23999.0f);
    EXPECT_EQ (feed.lockAmount.load(), 0.5f);
}

// The writer fills its slot with one value everywhere (and a length derived from it);
// a reader that ever sees a mixed slot, or a snapshot older than one it already had,
// was handed a slot the writer was still filling.
TEST (DisplayFeed, ReaderNeverSeesASlotTheWriterIsFilling)
{
    constexpr int bufferLength = 2000;
    constexpr int snapshots = 20000;
    auto feed = std::make_unique<DisplayFeed>();
    std::atomic<bool> done{ false };

    std::thread writer (
        [&]
        {
            std::vector<float> line (bufferLength);
            for (int k = 1; k <= snapshots; ++k)
            {
                std::fill (line.begin(), line.end(), (float) k);
                feed->loopLengthSamples.store ((float) (1 + k % 1000), std::memory_order_relaxed);
                feed->writeSnapshot (line.data(), line.data(), bufferLength, k % bufferLength);
            }
            done = true;
        });

    auto newest = 0.0f;
    auto reads = 0;
    auto torn = 0;
    auto older = 0;
    while (!done.load())
    {
        const auto& snapshot = feed->readSnapshot();
        const auto value = snapshot.peaks[0];
        if (value == 0.0f)
            continue;
        ++reads;
        const auto consistent = std::all_of (snapshot.peaks.begin(), snapshot.peaks.end(),
                                             [value] (float p) { return p == value; }) &&
                                snapshot.lengthSamples == 1 + (int) value % 1000;
        torn += consistent ? 0 : 1;
        older += value < newest ? 1 : 0;
        newest = std::max (newest, value);
    }
    writer.join();

    EXPECT_EQ (torn, 0);
    EXPECT_EQ (older, 0);
    EXPECT_GT (reads, 0);
    EXPECT_EQ (feed->readSnapshot().peaks[0], (float) snapshots) << "the last snapshot reaches the reader";
}
