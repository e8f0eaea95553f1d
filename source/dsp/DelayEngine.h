#pragma once

#include "dsp/DelayBuffer.h"
#include "dsp/DelaySettings.h"
#include "dsp/EngineSmoothers.h"
#include "dsp/InputGainRamp.h"
#include "dsp/KeyFollower.h"
#include "dsp/LoopEcho.h"
#include "dsp/OutputFilter.h"

#include <array>

namespace kelvo::dsp
{
/** The whole signal path of the delay, free of any host: input gain, key follower, the two delay
    lines with ping-pong and width, the lock section, the dry/wet mix, the output filter with its
    envelope, output gain and the bypass crossfade.

    Use: prepare() once per sample rate, then per block setTargets() with the block's settings and
    process() on the block's channels. Every buffer is allocated in the constructor; prepare may
    allocate only to re-time a locked loop to a new rate, and nothing else does.

    Two block loops produce the same samples: process() runs a block in which nothing ramps
    through loops that work out everything per block once, and processReference() runs every
    sample through the plain per-sample stages. Tests compare the two. */
class DelayEngine
{
public:
    DelayEngine() = default;

    /** Starts at `sampleRate` with the smoothed values at `settings`. A locked loop survives: at
        the same rate it keeps sounding, at a new rate it is re-timed to keep its length in time. */
    void prepare (double sampleRate, const DelaySettings& settings);

    /** Back to silence at the same rate: both lines, the loop echo, the key follower and the
        filter are cleared and the loop unlocked. The smoothed values keep where they are. */
    void reset() noexcept;

    /** The targets of the next block; call once before each process(). */
    void setTargets (const DelaySettings& settings) noexcept;

    /** Processes `numSamples` of the first `numChannels` (1 or 2) channels in place, with `key`
        as the external key when the settings ask for one. */
    BlockReport process (float* const* channels, int numChannels, int numSamples, KeyInput key = {}) noexcept;

    /** The same through the plain per-sample path alone: the reference the block loops must match. */
    BlockReport processReference (float* const* channels, int numChannels, int numSamples,
                                  KeyInput key = {}) noexcept;

    // What the display shows of the engine between blocks.
    float loopLengthNow() const noexcept { return currentLoopLength (settings.lockOn); }
    float lockAmountNow() const noexcept { return smoothed.lockAmount.current; }
    const float* loopLine (int channel) const noexcept { return loopBuffer.getChannel (channel); }
    int lineLength() const noexcept { return bufferLength; }
    int writeIndex() const noexcept { return writePosition; }
    double preparedSampleRate() const noexcept { return currentSampleRate; }

private:
    // What one block reads from the settings and the key before its sample loop.
    struct BlockSettings
    {
        int numChannels = 2;
        float sampleRate = 44100.0f;
        bool lockOn = false;
        bool pingPongOn = false;
        bool jitterOn = false;
        bool externalKey = false;
        bool lockIdle = false; // lock off, not ramping, loop echo silent: the lock section adds nothing
        const float* sidechainLeft = nullptr;
        const float* sidechainRight = nullptr;
    };

    // The filter's movement over a block, for the display.
    struct FilterTrace
    {
        float cutoffHz = 20.0f;
        float octavesMoved = 0.0f;
        float activity = 0.0f;
    };

    struct FilterStep
    {
        const SvfCoefficients& coefficients;
        ResponseWeights weights;
    };

    // The lock section's part of one sample: ring modulation of the loop tap and the loop echo.
    struct LockStep
    {
        float saturation = 0.0f;
        float ringDepth = 0.0f;
        float ringSine = 0.0f;
    };

    enum class Path
    {
        fastest,
        reference
    };

    BlockReport run (Path path, float* const* channels, int numChannels, int numSamples,
                     KeyInput key) noexcept;
    BlockSettings beginBlock (int numChannels, KeyInput key) const noexcept;
    void applyInputGain (float* const* channels, int numChannels, int numSamples) noexcept;
    void setLengthTargets() noexcept;
    float delayLengthFor (float milliseconds, double sampleRate) const noexcept;
    float lockedLoopLengthFor (double sampleRate) const noexcept;
    float nextLoopLength (bool lockOn) noexcept;
    float currentLoopLength (bool lockOn) const noexcept;
    struct ControlTarget
    {
        LinearSmoother* smoother;
        float value;
    };

    static constexpr size_t numControlTargets = 18;
    std::array<ControlTarget, numControlTargets> controlTargets() noexcept;
    void jumpSmoothersToSettings();
    void loopSamplesAtDelay() noexcept;
    void prepareLengths (double sampleRate, bool rateChanged, int oldLength, int measuredLoop);
    void retimeLockedLines (double sampleRate, int oldLength, int newLength, int measuredLoop,
                            int measuredDelay);
    bool linesStayInStep (bool lockOn) const noexcept;

    // The plain per-sample path (DelayEngine.cpp).
    FilterStep nextFilterStep (float keyLevel, float sampleRate, FilterTrace& trace) noexcept;
    float keyAt (const BlockSettings& block, const std::array<float, 2>& input, int index) const noexcept;
    LockStep nextLockStep (float lockAmount) noexcept;
    template <int numChannels>
    std::array<float, 2> lockOutput (const std::array<float, 2>& loopTap, float loopLength, float lockAmount,
                                     const LockStep& step, const BlockSettings& block) noexcept;
    // Ping-pong switched on after a loop was captured without it does not make the loop bounce; it
    // brings in the loop echo instead.
    bool loopEchoOn (const BlockSettings& block, bool stereo) const noexcept
    {
        return block.lockOn && (block.jitterOn || (stereo && block.pingPongOn && !lockState.pingPongAtLock));
    }
    template <int numChannels>
    void processSamples (float* const* channels, int numSamples, const BlockSettings& block,
                         FilterTrace& trace) noexcept;
    template <int numChannels>
    void processSample (float* const* channels, int index, const BlockSettings& block,
                        FilterTrace& trace) noexcept;

    // The steady block loops (SteadyBlock.cpp).
    template <int numChannels>
    void processSteadyBlock (float* const* channels, int numSamples, const BlockSettings& block,
                             FilterTrace& trace) noexcept;
    template <int numChannels, bool plainLines, bool envelope>
    void processSteadySamples (float* const* channels, int numSamples, const BlockSettings& block,
                               FilterTrace& trace) noexcept;

    DelaySettings settings;
    InputGainRamp inputGainRamp;
    DelayBuffer loopBuffer, delayBuffer;
    int bufferLength = 1;
    int writePosition = 0;
    double currentSampleRate = 44100.0;
    EngineSmoothers smoothed;

    // What the lock section carries from block to block besides its echo.
    struct LockState
    {
        float growLimit = 1.0f; // how long the locked loop may be by now (see lock::limitGrowth)
        bool wasOn = false;
        bool pingPongAtLock = false; // ping-pong was on when the loop was captured
        double ringPhase = 0.0;
    };

    LockState lockState;
    // True while the loop line holds exactly what the free-running line holds (both cleared,
    // and never locked since): the steady loop then reads the free-running line alone.
    bool linesInStep = true;
    LoopEcho loopEcho;

    KeyFollower keyFollower;
    OutputFilter outputFilter;
    // The filter's coefficients, recomputed only when the cutoff or the resonance moves.
    struct CoefficientCache
    {
        SvfCoefficients coefficients;
        float cutoffHz = -1.0f;
        float resonance = -1.0f;
    };

    CoefficientCache coefficientCache;
};
} // namespace kelvo::dsp
