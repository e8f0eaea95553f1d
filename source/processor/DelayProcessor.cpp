#include "processor/DelayProcessor.h"

#include "processor/ParameterIds.h"
#include "processor/ParameterLayout.h"
#include "state/PresetFile.h"

#include <cmath>
#include <limits>

namespace
{
bool isOn (const std::atomic<float>* parameter)
{
    return parameter->load (std::memory_order_relaxed) > 0.5f;
}

} // namespace

juce::AudioProcessor::BusesProperties DelayProcessor::makeBuses()
{
    auto buses = BusesProperties()
                     .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                     .withOutput ("Output", juce::AudioChannelSet::stereo(), true);

    // JUCE 7's LV2 client reads every input port it declares, and a host may leave an optional
    // sidechain's ports unconnected; the LV2 build therefore has no sidechain.
    if (juce::PluginHostType::getPluginLoadedAs() != juce::AudioProcessor::wrapperType_LV2)
        buses = buses.withInput ("Sidechain", juce::AudioChannelSet::stereo(), false);

    return buses;
}

namespace
{
bool isMonoOrStereo (const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
}

// States written before these parameters existed bring them back at 0, their default.
constexpr std::array<const char*, 4> lateParameterIds{ kelvo::id::filterEnv, kelvo::id::lockJitter,
                                                       kelvo::id::lockTimeOffset, kelvo::id::inGain };

const juce::Identifier paramType{ "PARAM" };
const juce::Identifier idProperty{ "id" };
const juce::Identifier valueProperty{ "value" };

void appendParameterChild (juce::ValueTree& tree, const juce::String& parameterId, double value)
{
    juce::ValueTree child (paramType);
    child.setProperty (idProperty, parameterId, nullptr);
    child.setProperty (valueProperty, value, nullptr);
    tree.appendChild (child, nullptr);
}
} // namespace

DelayProcessor::DelayProcessor()
    : AudioProcessor (makeBuses())
    , inGainParam (nullptr)
    , presetState (*this, &undoManager, "PARAMS", kelvo::createParameterLayout())
{
    inGainParam = bindParameter (kelvo::id::inGain);

    delayMsParam = bindParameter (kelvo::id::delayMs);
    feedbackParam = bindParameter (kelvo::id::feedback);
    mixParam = bindParameter (kelvo::id::mix);
    syncParam = bindParameter (kelvo::id::sync);
    divisionParam = bindParameter (kelvo::id::division);
    lockParam = bindParameter (kelvo::id::lock);
    lockSatParam = bindParameter (kelvo::id::lockSat);
    lockRingParam = bindParameter (kelvo::id::lockRing);
    lockJitterParam = bindParameter (kelvo::id::lockJitter);
    lockTimeOffsetParam = bindParameter (kelvo::id::lockTimeOffset);
    pingPongParam = bindParameter (kelvo::id::pingPong);
    widthParam = bindParameter (kelvo::id::width);
    srcMuteParam = bindParameter (kelvo::id::srcMute);
    outGainParam = bindParameter (kelvo::id::outGain);
    scDuckParam = bindParameter (kelvo::id::scDuck);
    scAttackParam = bindParameter (kelvo::id::scAttack);
    scReleaseParam = bindParameter (kelvo::id::scRelease);
    scSourceParam = bindParameter (kelvo::id::scSource);
    filterEnvParam = bindParameter (kelvo::id::filterEnv);

    filterHzParam = bindParameter (kelvo::id::filterHz);
    filterResParam = bindParameter (kelvo::id::filterRes);
    filterTypeParam = bindParameter (kelvo::id::filterType);
    bypassParam = bindParameter (kelvo::id::bypass);
}

DelayProcessor::~DelayProcessor() = default;

std::atomic<float>* DelayProcessor::bindParameter (const char* parameterId) const
{
    auto* value = presetState.getRawParameterValue (parameterId);
    jassert (value != nullptr);
    return value;
}

const juce::String DelayProcessor::getName() const
{
    return "Kelvo";
}

// The one program needs a name: VST3 hosts list it, and an unnamed program is invalid there.
const juce::String DelayProcessor::getProgramName (int)
{
    return "Default";
}

void DelayProcessor::prepareToPlay (double, int) {}

void DelayProcessor::releaseResources() {}

void DelayProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    updateHostTempo();

    const auto mainChannels = juce::jmin (2, getMainBusNumOutputChannels());
    for (int channel = mainChannels; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

void DelayProcessor::updateHostTempo()
{
    auto* head = getPlayHead();
    const auto position =
        head != nullptr ? head->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();

    if (!position.hasValue())
    {
        hostPlaying.store (true, std::memory_order_relaxed);
        return;
    }

    if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
        hostBpm.store (*bpm);

    hostPlaying.store (position->getIsPlaying(), std::memory_order_relaxed);
}

float DelayProcessor::getEffectiveDelayMs() const
{
    if (!isOn (syncParam))
        return delayMsParam->load (std::memory_order_relaxed);

    const auto index = juce::jlimit (0, 10, (int) divisionParam->load (std::memory_order_relaxed));
    const auto ms = (double) kelvo::divisionLengths[(size_t) index] * 60000.0 / hostBpm.load();
    return (float) juce::jlimit ((double) kelvo::minDelayMs, (double) kelvo::maxDelayMs, ms);
}

float DelayProcessor::getLockedLoopMs() const
{
    const auto offset = lockTimeOffsetParam->load (std::memory_order_relaxed);
    return juce::jlimit (kelvo::minDelayMs, kelvo::maxDelayMs,
                         getEffectiveDelayMs() * (1.0f + offset / 100.0f));
}

double DelayProcessor::getTailLengthSeconds() const
{
    if (lockParam != nullptr && isOn (lockParam))
        return std::numeric_limits<double>::infinity();

    const auto feedback = feedbackParam != nullptr ? (double) feedbackParam->load() : 0.4;
    const auto delaySeconds = syncParam != nullptr ? (double) getEffectiveDelayMs() / 1000.0 : 0.375;

    if (feedback <= 0.0)
        return delaySeconds + 1.2;

    // Repeats needed to fall by 60 dB, each one delay long, plus room for the filter and the last echo.
    return std::ceil (std::log (0.001) / std::log (feedback)) * delaySeconds + 1.2;
}

juce::AudioProcessorParameter* DelayProcessor::getBypassParameter() const
{
    return presetState.getParameter (kelvo::id::bypass);
}

juce::AudioProcessorEditor* DelayProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool DelayProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainOut = layouts.getMainOutputChannelSet();

    if (layouts.getMainInputChannelSet() != mainOut || !isMonoOrStereo (mainOut))
        return false;

    if (layouts.inputBuses.size() < 2)
        return true;

    const auto sidechain = layouts.getChannelSet (true, 1);
    return sidechain.isDisabled() || isMonoOrStereo (sidechain);
}

void DelayProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree copy;
    {
        const juce::ScopedLock sl (presetState.stateLock);
        copy = presetState.copyState();
    }

    if (const auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);
}

void DelayProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || !xml->hasTagName (presetState.stateType))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    if (auto lockChild = tree.getChildWithProperty (idProperty, kelvo::id::lock); lockChild.isValid())
        lockChild.setProperty (valueProperty, 0.0, nullptr);

    for (auto* parameterId : lateParameterIds)
        if (!tree.getChildWithProperty (idProperty, parameterId).isValid())
            appendParameterChild (tree, parameterId, 0.0);

    const juce::ScopedLock sl (presetState.stateLock);

    // A parameter the stored state does not mention keeps its current value. JUCE 7 would reset it
    // to its default when it appends the missing child, so the child is added here with the value.
    for (auto* parameterId : kelvo::parameterIds)
    {
        if (tree.getChildWithProperty (idProperty, parameterId).isValid())
            continue;

        if (auto* parameter = presetState.getParameter (parameterId))
            appendParameterChild (tree, parameterId, parameter->convertFrom0to1 (parameter->getValue()));
    }

    presetState.replaceState (tree);
}

juce::File DelayProcessor::getUserPresetFolder() const
{
    return presetFolders.getUserFolder();
}

juce::Array<juce::File> DelayProcessor::getPresetFiles() const
{
    return presetFolders.findPresets();
}

juce::Result DelayProcessor::savePreset (const juce::String& name)
{
    return presetState.savePreset (getUserPresetFolder(), name, kelvo::preset::fileExtension);
}

bool DelayProcessor::loadPreset (const juce::File& file)
{
    const auto tree = kelvo::preset::readPresetFile (file, presetState.stateType);
    return tree.isValid() && presetState.applyPreset (&undoManager, tree, kelvo::preset::presetNameOf (file));
}

void DelayProcessor::initialisePreset()
{
    presetState.applyPreset (&undoManager, juce::ValueTree (presetState.stateType),
                             kelvo::PresetState::defaultPresetName);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new DelayProcessor();
}
