#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/DelayBuffer.h"
#include "dsp/InputGainRamp.h"
#include "dsp/KeyFollower.h"
#include "dsp/LinearSmoother.h"
#include "dsp/LoopEcho.h"
#include "dsp/OutputFilter.h"
#include "dsp/StereoRouting.h"
#include "nks/NksPlugin.h"
#include "processor/DisplayFeed.h"
#include "state/PresetFolders.h"
#include "state/PresetState.h"

#include <array>
#include <atomic>

// Also the VST3 client extensions: JUCE 7's VST3 wrapper finds them only on the processor itself, so the
// calls are forwarded to nksPlugin.
class DelayProcessor : public juce::AudioProcessor, public juce::VST3ClientExtensions
{
public:
    DelayProcessor();
    ~DelayProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

#if JUCE_MAJOR_VERSION >= 8
    juce::VST3ClientExtensions* getVST3ClientExtensions() override
    {
        return &nksPlugin;
    }
#endif
    std::int32_t queryIEditController (const Steinberg::TUID interfaceId, void** object) override;
    std::int32_t queryIAudioProcessor (const Steinberg::TUID interfaceId, void** object) override;
    void setIComponentHandler (Steinberg::FUnknown* handler) override;
    void setIHostApplication (Steinberg::FUnknown* host) override;
    bool getPluginHasMainInput() const override;

    // The delay time now in force (tempo-synced or free), in milliseconds. Safe on any thread.
    float getEffectiveDelayMs() const;
    // The locked loop's time in milliseconds. Safe on any thread.
    float getLockedLoopMs() const;
    // The host's tempo in beats per minute (120 until a host gives one). Safe on any thread.
    double getHostBpm() const noexcept { return hostBpm.load(); }

    // Written by the audio thread, read by the editor without locks (see DisplayFeed).
    DisplayFeed displayFeed;

private:
    vantrel::nks::Plugin nksPlugin;

    kelvo::dsp::InputGainRamp inputGainRamp;
    std::atomic<float>* inGainParam = nullptr;

public:
    juce::UndoManager undoManager{ 30000, 30 };
    kelvo::PresetState presetState;

    // The preset library (message thread). Tests point presetFolders at folders of their own.
    kelvo::PresetFolders presetFolders = kelvo::PresetFolders::standard();
    juce::File getUserPresetFolder() const;
    juce::Array<juce::File> getPresetFiles() const;
    juce::Result savePreset (const juce::String& name);
    bool loadPreset (const juce::File& file);
    void initialisePreset();

private:
    static BusesProperties makeBuses();
    std::atomic<float>* bindParameter (const char* parameterId) const;

    std::atomic<float>* delayMsParam = nullptr;
    std::atomic<float>* feedbackParam = nullptr;
    std::atomic<float>* mixParam = nullptr;
    std::atomic<float>* syncParam = nullptr;
    std::atomic<float>* divisionParam = nullptr;
    std::atomic<float>* lockParam = nullptr;
    std::atomic<float>* lockSatParam = nullptr;
    std::atomic<float>* lockRingParam = nullptr;
    std::atomic<float>* lockJitterParam = nullptr;
    std::atomic<float>* lockTimeOffsetParam = nullptr;
    std::atomic<float>* pingPongParam = nullptr;
    std::atomic<float>* widthParam = nullptr;
    std::atomic<float>* srcMuteParam = nullptr;
    std::atomic<float>* outGainParam = nullptr;
    std::atomic<float>* scDuckParam = nullptr;
    std::atomic<float>* scAttackParam = nullptr;
    std::atomic<float>* scReleaseParam = nullptr;
    std::atomic<float>* scSourceParam = nullptr;
    std::atomic<float>* filterEnvParam = nullptr;

    kelvo::dsp::LinearSmoother filterEnvSmoothed;

    std::atomic<float>* filterHzParam = nullptr;
    std::atomic<float>* filterResParam = nullptr;
    std::atomic<float>* filterTypeParam = nullptr;
    std::atomic<float>* bypassParam = nullptr;

    std::atomic<double> hostBpm{ 120.0 };

    void updateHostTempo();

    using Smoother = kelvo::dsp::LinearSmoother;

    // Everything below belongs to the audio thread.
    kelvo::dsp::DelayBuffer loopBuffer;
    kelvo::dsp::DelayBuffer delayBuffer;
    int bufferLength = 1;
    int writePosition = 0;
    double currentSampleRate = 44100.0;

    Smoother delaySamplesSmoothed, feedbackSmoothed, dryGainSmoothed, wetGainSmoothed, lockAmountSmoothed,
        loopSamplesSmoothed;

    float loopGrowLimit = 1.0f;
    bool lockWasOn = false;
    int snapshotCountdown = 0;
    // True while the loop line holds exactly what the free-running line holds (both cleared,
    // and never locked since): the steady loop then reads the free-running line alone.
    bool linesInStep = true;
    bool pingPongAtLock = false;

    kelvo::dsp::LoopEcho loopEcho;

    Smoother lockSatSmoothed, ringHzSmoothed, ringOnSmoothed;

    Smoother bypassSmoothed, pingPongSmoothed, widthSmoothed, filterHzSmoothed, filterResSmoothed,
        highPassWeight, lowPassWeight, notchWeight;

    double ringPhase = 0.0;

    Smoother duckSmoothed, sourceGainSmoothed, outGainSmoothed;

    kelvo::dsp::KeyFollower keyFollower;
    kelvo::dsp::OutputFilter outputFilter;

    // The filter's coefficients are recomputed only when the cutoff or the resonance moves.
    kelvo::dsp::SvfCoefficients filterCoefficients;
    float coefficientCutoff = -1.0f;
    float coefficientResonance = -1.0f;

    // What one block reads from the parameters and the buses before its sample loop.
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
        const kelvo::dsp::SvfCoefficients& coefficients;
        kelvo::dsp::ResponseWeights weights;
    };

    void applyInputGain (float* const* channels, int numChannels, int numSamples);
    BlockSettings beginBlock (juce::AudioBuffer<float>& buffer, int numChannels);
    void setLengthTargets (bool lockOn);
    float delayLengthFor (float milliseconds, double sampleRate) const noexcept;
    float lockedLoopLengthFor (double sampleRate) const noexcept;
    float nextLoopLength (bool lockOn) noexcept;
    float currentLoopLength (bool lockOn) const noexcept;
    FilterStep nextFilterStep (float keyLevel, float sampleRate, FilterTrace& trace) noexcept;
    float keyAt (const BlockSettings& block, const std::array<float, 2>& input, int index) const noexcept;

    template <int numChannels>
    void processSamples (float* const* channels, int numSamples, const BlockSettings& block,
                         FilterTrace& trace) noexcept;
    template <int numChannels>
    void processSteadyBlock (float* const* channels, int numSamples, const BlockSettings& block,
                             FilterTrace& trace) noexcept;
    template <int numChannels, bool plainLines, bool envelope>
    void processSteadySamples (float* const* channels, int numSamples, const BlockSettings& block,
                               FilterTrace& trace) noexcept;
    bool linesStayInStep (bool lockOn) const noexcept;
    template <int numChannels>
    void processSample (float* const* channels, int index, const BlockSettings& block,
                        FilterTrace& trace) noexcept;

    struct SmootherRamp
    {
        Smoother* smoother;
        double seconds;
    };

    // Every smoother the sample loop advances, with its ramp time.
    static constexpr size_t numSmoothers = 21;
    std::array<SmootherRamp, numSmoothers> smootherRamps() noexcept;

    void resetSmoothers (double sampleRate);
    bool anySmootherMoving() noexcept;
    void jumpSmoothersToParameters (bool lockOn);
    void prepareLengths (double sampleRate, bool lockOn, bool rateChanged, int oldLength, int measuredLoop);
    void retimeLockedLines (double sampleRate, int oldLength, int newLength, int measuredLoop,
                            int measuredDelay);

    // The lock section's part of one sample: ring modulation of the loop tap and the loop echo.
    struct LockStep
    {
        float saturation = 0.0f;
        float ringDepth = 0.0f;
        float ringSine = 0.0f;
    };

    LockStep nextLockStep (float lockAmount) noexcept;
    template <int numChannels>
    std::array<float, 2> lockOutput (const std::array<float, 2>& loopTap, float loopLength, float lockAmount,
                                     const LockStep& step, const BlockSettings& block) noexcept;
    bool loopEchoOn (const BlockSettings& block, bool stereo) const noexcept;

    // The lock section's share of a steady chunk: gathered while the lines run, then handed to
    // the loop echo as one run and mixed into the chunk's wet signal.
    static constexpr int steadyChunkLength = 64;
    using ChunkChannels = std::array<std::array<float, steadyChunkLength>, 2>;

    struct LockChunk
    {
        ChunkChannels lockOut, liveTap, echo, feed, crossedTap;
        std::array<float, steadyChunkLength> loopLength, written;
        bool oneLoopLength = false; // every sample of the chunk has the same loop length
    };

    static bool deferLoopWrites (float shortestLoopLength) noexcept;
    template <int numChannels>
    void writeLoopChunk (LockChunk& lockChunk, int firstPosition, int numSamples, float feedback,
                         float lockAmount, float saturation) noexcept;

    template <int numChannels>
    void mixLockChunk (LockChunk& lockChunk, const float* keyLevels, const float* ringSines, int numSamples,
                       float duck, float lockAmount, float ringDepth, float width, const BlockSettings& block,
                       ChunkChannels& wet) noexcept;

    void raisePeaks (const float* const* channels, int numChannels, int numSamples, int firstPeak) noexcept;
    void publishDisplay (const float* const* channels, int numChannels, int numSamples,
                         const FilterTrace& trace, bool lockOn) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayProcessor)
};
