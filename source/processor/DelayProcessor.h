#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/DelayEngine.h"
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
    double getHostBpm() const noexcept
    {
        return hostBpm.load();
    }

    // Written by the audio thread, read by the editor without locks (see DisplayFeed).
    DisplayFeed displayFeed;

private:
    vantrel::nks::Plugin nksPlugin;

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

    // The parameters' atomic values, read once per block.
    struct BoundParameters
    {
        std::atomic<float>*delayMs, *feedback, *mix, *sync, *division, *lock, *lockSat, *lockRing,
            *lockJitter, *lockTimeOffset, *pingPong, *width, *srcMute, *outGain, *scDuck, *scAttack,
            *scRelease, *scSource, *filterEnv, *filterHz, *filterRes, *filterType, *bypass, *inGain;
    };

    BoundParameters params{};
    std::atomic<double> hostBpm{ 120.0 };

    // Everything below belongs to the audio thread.
    kelvo::dsp::DelayEngine engine;
    int snapshotCountdown = 0;

    void updateHostTempo();
    kelvo::dsp::DelaySettings settingsFromParameters() const noexcept;
    kelvo::dsp::KeyInput sidechainOf (const juce::AudioBuffer<float>& buffer) const noexcept;
    void raisePeaks (const float* const* channels, int numChannels, int numSamples, int firstPeak) noexcept;
    void publishDisplay (const float* const* channels, int numChannels, int numSamples,
                         const kelvo::dsp::BlockReport& report) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayProcessor)
};
