#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvo::dsp
{
// The secondary echo that thickens a locked loop: a saturating cross-fed echo at
// the loop's length (three quarters of it in jitter mode) whose input alternates
// between the sides every echo period and whose read positions wobble slowly.
// Its lines are allocated once, here, at their largest size.
struct LoopEcho
{
    static constexpr int32_t lineLength = 768388;
    static constexpr double longestDelay = lineLength - 2;

    struct Frame
    {
        float left = 0.0f;
        float right = 0.0f;
    };

    LoopEcho();

    // Called from the processor's preparation; an unlocked instance or a new rate
    // starts over, a locked one at the same rate keeps sounding.
    void prepare (double newSampleRate, bool lockOn);

    // One sample. loopLength is the loop's read distance in samples; enabled says
    // whether the echo should sound; jitterRequested picks the mode it should run in.
    Frame process (float in0, float in1, float loopLength, bool enabled, bool jitterRequested) noexcept;

    // A run of samples that share enabled and jitterRequested: the same as calling process on
    // each sample in turn with loopLengths[i], writing the outputs to out0 and out1.
    void process (const float* in0, const float* in1, const float* loopLengths, float* out0, float* out1,
                  int numSamples, bool enabled, bool jitterRequested) noexcept;

    // The same for a run whose samples all share one loop length.
    void process (const float* in0, const float* in1, float loopLength, float* out0, float* out1,
                  int numSamples, bool enabled, bool jitterRequested) noexcept;

    // Back to silence without clearing the lines: filled keeps their stale content unread.
    void reset (bool jitter = false) noexcept;

    // Each line has one guard sample past its end that mirrors its first, so that a read between
    // the last sample and the first needs no wrap.
    std::array<std::vector<float>, 2> buffers;
    int32_t writeIndex = 0;
    int32_t filled = 0;
    double sampleRate = 48000.0;
    double lowpassCoefficient = lowpassCoefficientFor (48000.0);
    double fade = 0.0;
    double gate = 0.5;
    double gatePhase = 0.0;
    bool jitterMode = false;
    std::array<double, 2> lowpass{ 0.0, 0.0 };
    std::array<double, 2> lfoPhase{ 0.0, 1.3 };

private:
    static double lowpassCoefficientFor (double rate) noexcept;

    // The wobble's sines come from a phasor per side: an anchor (the sine and cosine at one
    // sample) turned by a table of the next steps' rotations, so that a chunk works out its sines
    // as a plain loop. The anchor moves on every wobbleSpan samples and is put back onto lfoPhase
    // every few thousand: two library sines per sample would cost more than the rest of the echo.
    static constexpr int wobbleSpan = 64;
    static constexpr int wobbleAnchorsPerResync = 64;
    std::array<double, 2> wobbleSin{ 0.0, 0.0 }, wobbleCos{ 1.0, 1.0 };
    std::array<std::array<double, wobbleSpan + 1>, 2> wobbleTurnCos{}, wobbleTurnSin{};
    int wobbleOffset = 0;      // samples since the anchor
    int wobbleAnchorsLeft = 0; // before the next resync; 0 makes the next sample resync

    // Per-sample steps that depend only on the rate or the echo delay, worked out when those
    // change rather than divided out on every sample.
    struct Steps
    {
        double gateSlew = 0.0, fadeOut = 0.0, jitterFadeIn = 0.0;
        std::array<double, 2> lfo{ 0.0, 0.0 };
        double delay = -1.0, gatePhase = 0.0, pingPongFadeIn = 0.0;
    };
    Steps steps;

    void setRateSteps() noexcept;
    void setDelaySteps (double delay) noexcept;
    void resyncWobble() noexcept;
    void moveWobbleAnchor() noexcept;
    double wobbleSine (size_t side) const noexcept;

    // Stretches of a run worked out a chunk at a time, at most this long.
    static constexpr int chunkLength = 64;

    int processSpan (const float* in0, const float* in1, float* out0, float* out1, int numSamples,
                     float loopLength, bool enabled, bool jitterRequested) noexcept;
    int processChunk (const float* in0, const float* in1, float* out0, float* out1, int numSamples,
                      double delay, double depth) noexcept;

    // What a chunk works out per sample before it writes: [side][sample] where there are two. The
    // fades are kept smooth-stepped, the form every use takes.
    struct ChunkState
    {
        std::array<double, chunkLength> shapedFades, gates;
        std::array<std::array<double, chunkLength>, 2> sines, reads, lows;
    };

    void stepWobblePhases (std::array<double, 2>& phase) const noexcept;
    std::array<double, 2> wobbleAnchorPhase (size_t n) const noexcept;
    void advanceChunkState (ChunkState& chunk, const std::array<double, 2>& phaseAtStart, size_t n) noexcept;
    void readChunk (ChunkState& chunk, size_t n, double delay, double depth) noexcept;
    static void interpolateReads (const float* line, const int32_t* indices, const double* fractions,
                                  double* reads, size_t n) noexcept;
    template <bool mayReachEnds>
    void chunkPositions (const double* sines, size_t n, double delay, double depth, int32_t* indices,
                         double* fractions) const noexcept;
    void chunkWobble (ChunkState& chunk, const std::array<double, 2>& anchorPhase, size_t n) noexcept;
    void writeChunk (const ChunkState& chunk, const float* in0, const float* in1, size_t count) noexcept;
    static size_t firstNonFinite (const ChunkState& chunk, size_t n) noexcept;
    static double delayFor (float loopLength, bool jitter) noexcept;
    double depthFor (double delay) const noexcept;

    void advanceFade (bool fadingIn, double delay) noexcept;
    void advanceGate (double delay) noexcept;
    double readLine (int side, double sine, double delay, double depth) noexcept;
};
} // namespace kelvo::dsp
