#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// An outline of one loop length of the loop line: 228 peak magnitudes, how long the loop
// is and how far its current pass has got.
struct LoopSnapshot
{
    static constexpr int numBins = 228;

    std::array<float, numBins> peaks{};
    int32_t lengthSamples = 0;
    int32_t phaseSamples = 0;
};

// What the audio thread publishes for the editor. The audio thread is the only writer,
// the message thread the only reader, and neither ever waits for the other: loop outlines
// pass through a triple buffer, meter peaks are exchanged, and everything else is a
// single atomic value where a stale reading only shifts a drawing by one frame.
class DisplayFeed
{
public:
    // ---- writer side: the audio thread ----

    void prepare (float sampleRate, float filterHz) noexcept;

    // Raises one of the running peaks: 0, 1 input left/right, 2, 3 output left/right.
    void raisePeak (int index, float magnitude) noexcept;

    // The values of a finished block: its length, the loop length and lock amount now in force.
    void publishBlock (int numSamples, float loopLength, float lockAmountNow) noexcept;

    // Fills the writer's slot with one loop length of the loop line, starting at the
    // loop's own beginning as counted by samplesProcessed, and hands it to the reader.
    // right is null for a mono line.
    void writeSnapshot (const float* left, const float* right, int bufferLength, int writePosition) noexcept;

    // ---- reader side: the message thread ----

    // The newest complete outline; it stays valid and untouched until the next call.
    const LoopSnapshot& readSnapshot() noexcept;

    // The peaks collected since the previous call, in raisePeak's order.
    std::array<float, 4> takePeaks() noexcept;

    // ---- values any thread may read at any time ----

    std::atomic<float> displaySampleRate{ 48000.0f };
    std::atomic<float> cutoffHz{ 20.0f };
    std::atomic<float> envelopeActivity{ 0.0f };
    std::array<std::atomic<float>, 4> peakLevels{};
    std::atomic<float> loopLengthSamples{ 1.0f };
    std::atomic<float> lockAmount{ 0.0f };
    std::atomic<bool> hostPlaying{ true };
    std::atomic<int64_t> samplesProcessed{ 0 };

private:
    // middleSlot carries this flag while it holds a snapshot the reader has not taken.
    static constexpr int32_t freshFlag = 4;
    static constexpr int32_t slotMask = 3;

    std::array<LoopSnapshot, 3> snapshots{};
    int32_t writerSlot = 0; // the audio thread's own
    int32_t readerSlot = 1; // the message thread's own
    std::atomic<int32_t> middleSlot{ 2 };
};
