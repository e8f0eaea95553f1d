#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "state/PresetFolders.h"
#include "state/PresetState.h"

#include <atomic>

class DelayProcessor : public juce::AudioProcessor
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

    // The delay time now in force (tempo-synced or free), in milliseconds. Safe on any thread.
    float getEffectiveDelayMs() const;
    // The locked loop's time in milliseconds. Safe on any thread.
    float getLockedLoopMs() const;

private:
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

    std::atomic<float>* filterHzParam = nullptr;
    std::atomic<float>* filterResParam = nullptr;
    std::atomic<float>* filterTypeParam = nullptr;
    std::atomic<float>* bypassParam = nullptr;

    std::atomic<double> hostBpm{ 120.0 };
    std::atomic<bool> hostPlaying{ true };

    void updateHostTempo();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayProcessor)
};
