/*
 * Connects the delay engine to the host, the parameters and the editor. prepareToPlay readies the
 * engine; after that each block takes the host tempo, gathers the parameters into one settings
 * object, runs the engine and publishes peaks, loop position and outlines through displayFeed.
 * Parameters are read through atomic pointers bound in the constructor, so the audio code takes no
 * lock for them. Host state and presets go through presetState, whose stateLock guards the copying
 * and replacing of the host state. NKS queries are passed on to nksPlugin.
 */
#include "processor/DelayProcessor.h"

#include "editor/DelayEditor.h"
#include "nks/NksParameterPages.h"
#include "processor/Lv2ParameterValues.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterLayout.h"
#include "state/OutsideXml.h"
#include "state/PresetFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{
// Switch parameters are stored as floats, so anything above 0.5 counts as on. Relaxed loads are
// enough because each value is used on its own and orders no other data.
bool isOn (const std::atomic<float>* parameter)
{
    return parameter->load (std::memory_order_relaxed) > 0.5f;
}

float valueOf (const std::atomic<float>* parameter)
{
    return parameter->load (std::memory_order_relaxed);
}

} // namespace

// Runs while the base class is being constructed, so it must stay static and use no members. The
// sidechain starts disabled and the host may enable it.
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
// A disabled set gives false, which is why the sidechain check asks for that case separately.
bool isMonoOrStereo (const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
}

// States written before these parameters existed bring them back at 0, their default.
constexpr std::array<const char*, 4> lateParameterIds{ kelvo::id::filterEnv, kelvo::id::lockJitter,
                                                       kelvo::id::lockTimeOffset, kelvo::id::inGain };

// These names must match the ones JUCE's parameter state uses for its children, or values added
// here would not be found when the state is replaced.
const juce::Identifier paramType{ "PARAM" };
const juce::Identifier idProperty{ "id" };
const juce::Identifier valueProperty{ "value" };

// The null undo manager keeps these edits out of the undo history; they prepare a tree that is not
// live yet.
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
    , nksPlugin (vantrel::nks::createMetadata)
    , presetState (*this, &undoManager, "PARAMS", kelvo::createParameterLayout())
{
    namespace id = kelvo::id;
    // The order must follow the members of BoundParameters exactly. They all have the same type,
    // so the compiler would accept two swapped entries and the wrong control would drive the
    // sound.
    params = {
        bindParameter (id::delayMs),        bindParameter (id::feedback),  bindParameter (id::mix),
        bindParameter (id::sync),           bindParameter (id::division),  bindParameter (id::lock),
        bindParameter (id::lockSat),        bindParameter (id::lockRing),  bindParameter (id::lockJitter),
        bindParameter (id::lockTimeOffset), bindParameter (id::pingPong),  bindParameter (id::width),
        bindParameter (id::srcMute),        bindParameter (id::outGain),   bindParameter (id::scDuck),
        bindParameter (id::scAttack),       bindParameter (id::scRelease), bindParameter (id::scSource),
        bindParameter (id::filterEnv),      bindParameter (id::filterHz),  bindParameter (id::filterRes),
        bindParameter (id::filterType),     bindParameter (id::bypass),    bindParameter (id::inGain)
    };
}

DelayProcessor::~DelayProcessor() = default;

std::atomic<float>* DelayProcessor::bindParameter (const char* parameterId) const
{
    // The audio code dereferences these pointers without a null check, so each ID bound here must
    // exist in the parameter layout. The assertion reports a missing one in debug builds.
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

void DelayProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate, settingsFromParameters());
    // Zero makes the first block after preparing write an outline at once.
    snapshotCountdown = 0;
    displayFeed.prepare ((float) sampleRate, valueOf (params.filterHz));
    kelvo::announceParameterValuesToLv2Host (*this);
}

void DelayProcessor::releaseResources() {}

// Reads each parameter separately, so a change arriving midway may show in some fields now and in
// the rest at the next block. The delay time is already resolved to milliseconds here, tempo sync
// included, while the lock offset is passed on as a percentage.
kelvo::dsp::DelaySettings DelayProcessor::settingsFromParameters() const noexcept
{
    kelvo::dsp::DelaySettings s;
    s.delayMs = getEffectiveDelayMs();
    s.lockTimeOffsetPercent = valueOf (params.lockTimeOffset);
    s.feedback = valueOf (params.feedback);
    s.mix = valueOf (params.mix);
    s.lockOn = isOn (params.lock);
    s.lockSaturation = valueOf (params.lockSat);
    s.ringHz = valueOf (params.lockRing);
    s.jitterOn = isOn (params.lockJitter);
    s.pingPongOn = isOn (params.pingPong);
    s.width = valueOf (params.width);
    s.sourceMuted = isOn (params.srcMute);
    s.inGainDb = valueOf (params.inGain);
    s.outGainDb = valueOf (params.outGain);
    s.bypassed = isOn (params.bypass);
    s.duckDepth = valueOf (params.scDuck);
    s.keyAttackMs = valueOf (params.scAttack);
    s.keyReleaseMs = valueOf (params.scRelease);
    // Choice parameters hold their index as a float; index 1 selects the external key.
    s.externalKey = (int) valueOf (params.scSource) == 1;
    s.envelopeOctaves = valueOf (params.filterEnv);
    s.filterHz = valueOf (params.filterHz);
    s.filterResonance = valueOf (params.filterRes);
    s.filterType = (int) valueOf (params.filterType);
    return s;
}

// The sidechain's channels in the block, or none when the bus is absent, disabled or not in the buffer.
kelvo::dsp::KeyInput DelayProcessor::sidechainOf (const juce::AudioBuffer<float>& buffer) const noexcept
{
    // The LV2 build declares no second input bus, so there is nothing to ask about.
    if (getBusCount (true) < 2)
        return {};

    const auto count = getChannelCountOfBus (true, 1);
    const auto first = getChannelIndexInProcessBlockBuffer (true, 1, 0);

    // A disabled bus has no channels. The second test keeps the read pointers inside a buffer that
    // carries fewer channels than the layout promises.
    if (count <= 0 || first + count > buffer.getNumChannels())
        return {};

    // A mono sidechain serves as both key channels through the same pointer. The pointers refer to
    // the host's buffer and hold for this block alone.
    return { buffer.getReadPointer (first), buffer.getReadPointer (count > 1 ? first + 1 : first) };
}

void DelayProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = juce::jmin (2, getMainBusNumOutputChannels(), buffer.getNumChannels());
    auto* const* channels = buffer.getArrayOfWritePointers();

    // Must come before the settings are gathered, because a synced delay time is worked out from
    // the tempo stored here.
    updateHostTempo();
    engine.setTargets (settingsFromParameters());
    // The engine works in place: the channels hold the input before this call and the output after
    // it.
    const auto report = engine.process (channels, numChannels, numSamples, sidechainOf (buffer));
    publishDisplay (channels, numChannels, numSamples, report);

    // With a stereo main bus and a stereo sidechain, the key arrives in channels 2 and 3. Clearing
    // them keeps the key out of the output, and has to wait until the engine has read it.
    for (int channel = numChannels; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);
}

void DelayProcessor::raisePeaks (const float* const* channels, int numChannels, int numSamples,
                                 int firstPeak) noexcept
{
    if (numSamples <= 0)
        return;

    for (int c = 0; c < numChannels; ++c)
    {
        // The peak is the larger distance from zero on either side: a block running from -0.8 to
        // 0.5 gives 0.8.
        const auto range = juce::FloatVectorOperations::findMinAndMax (channels[c], numSamples);
        displayFeed.raisePeak (firstPeak + c, std::max (-range.getStart(), range.getEnd()));
    }
}

void DelayProcessor::publishDisplay (const float* const* channels, int numChannels, int numSamples,
                                     const kelvo::dsp::BlockReport& report) noexcept
{
    // Input peaks come from the engine's report because the buffer already holds the output by
    // now. They use slots 0 and 1; the output peaks below start at slot 2.
    for (int c = 0; c < numChannels && numSamples > 0; ++c)
        displayFeed.raisePeak (c, report.inputPeaks[(size_t) c]);

    raisePeaks (channels, numChannels, numSamples, 2);
    displayFeed.cutoffHz.store (report.cutoffHz, std::memory_order_relaxed);
    displayFeed.envelopeActivity.store (report.envelopeActivity, std::memory_order_relaxed);
    displayFeed.publishBlock (numSamples, engine.loopLengthNow(), engine.lockAmountNow());

    // About sixty outlines a second, at block granularity.
    snapshotCountdown -= numSamples;
    if (snapshotCountdown <= 0)
    {
        // A mono layout leaves the second channel of the loop line out of the signal; whatever a
        // stereo layout left there before a lock carried it over must not show in the outline.
        displayFeed.writeSnapshot (engine.loopLine (0), numChannels > 1 ? engine.loopLine (1) : nullptr,
                                   engine.lineLength(), engine.writeIndex());
        // At 48 kHz the countdown restarts at 800 samples. Blocks of 512 take it to 288 and then
        // to -224, so every second block writes an outline. The lower bound of 1 keeps the
        // countdown positive after a reset.
        snapshotCountdown = std::max (1, (int) (engine.preparedSampleRate() / 60.0));
    }
}

void DelayProcessor::updateHostTempo()
{
    auto* head = getPlayHead();
    const auto position =
        head != nullptr ? head->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();

    // Without a position from the host the transport counts as playing, so the display keeps
    // moving, and the last known tempo stays in force.
    if (!position.hasValue())
    {
        displayFeed.hostPlaying.store (true, std::memory_order_relaxed);
        return;
    }

    // The synced delay divides by this tempo, so zero, negative and non-finite values are dropped
    // and the previous one is kept.
    if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
        hostBpm.store (*bpm);

    displayFeed.hostPlaying.store (position->getIsPlaying(), std::memory_order_relaxed);
}

float DelayProcessor::getEffectiveDelayMs() const
{
    if (!isOn (params.sync))
        return params.delayMs->load (std::memory_order_relaxed);

    // The clamp keeps the index within the first eleven entries of the division table.
    const auto index = juce::jlimit (0, 10, (int) params.division->load (std::memory_order_relaxed));
    // 60000 / BPM is one beat in milliseconds: at 120 BPM a length of 1 gives 500 ms and 0.75
    // gives 375 ms. The limits below matter at slow tempos, where long divisions can exceed the
    // longest delay.
    const auto ms = (double) kelvo::divisionLengths[(size_t) index] * 60000.0 / hostBpm.load();
    return (float) juce::jlimit ((double) kelvo::minDelayMs, (double) kelvo::maxDelayMs, ms);
}

float DelayProcessor::getLockedLoopMs() const
{
    const auto offset = params.lockTimeOffset->load (std::memory_order_relaxed);
    // An offset of +50 turns 500 ms into 750 ms. The lock switch is not consulted, so this is the
    // time a locked loop would have even while the lock is off.
    return juce::jlimit (kelvo::minDelayMs, kelvo::maxDelayMs,
                         getEffectiveDelayMs() * (1.0f + offset / 100.0f));
}

double DelayProcessor::getTailLengthSeconds() const
{
    // A locked loop repeats without end. The null checks here and below cover a call made before
    // the constructor has bound the parameters; the fallbacks are a feedback of 0.4 and a delay of
    // 375 ms.
    if (params.lock != nullptr && isOn (params.lock))
        return std::numeric_limits<double>::infinity();

    const auto feedback = params.feedback != nullptr ? (double) params.feedback->load() : 0.4;
    const auto delaySeconds = params.sync != nullptr ? (double) getEffectiveDelayMs() / 1000.0 : 0.375;

    // The logarithm needs a positive feedback; with none there is a single echo to wait for.
    if (feedback <= 0.0)
        return delaySeconds + 1.2;

    // Repeats needed to fall by 60 dB, each one delay long, plus room for the filter and the last echo.
    return std::ceil (std::log (0.001) / std::log (feedback)) * delaySeconds + 1.2;
}

juce::AudioProcessorParameter* DelayProcessor::getBypassParameter() const
{
    // Giving the host this parameter makes its bypass control the same switch that the engine
    // receives in its settings.
    return presetState.getParameter (kelvo::id::bypass);
}

juce::AudioProcessorEditor* DelayProcessor::createEditor()
{
    return new DelayEditor (*this);
}

bool DelayProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainOut = layouts.getMainOutputChannelSet();

    // Input and output must match: the engine works in place, and the sidechain channels follow
    // the main input in the buffer, so they must not fall on an output channel.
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
        // The lock covers just the copy; the slower XML conversion runs on the copy after it is
        // released.
        const juce::ScopedLock sl (presetState.stateLock);
        copy = presetState.copyFiniteState();
    }

    if (const auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);
}

void DelayProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = kelvo::outsidexml::parseHostState (data, sizeInBytes);

    // Data that does not parse or has another root tag leaves the current state untouched.
    if (xml == nullptr || !xml->hasTagName (presetState.stateType))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    // A value JUCE would read as NaN or infinity makes the whole state invalid, as in a preset.
    if (!kelvo::preset::convertValuesToNumbers (tree))
        return;

    // A stored lock is switched off, since the audio it held is not part of the state.
    if (auto lockChild = tree.getChildWithProperty (idProperty, kelvo::id::lock); lockChild.isValid())
        lockChild.setProperty (valueProperty, 0.0, nullptr);

    // Must run before the loop that fills in current values, or these parameters would keep their
    // present setting instead of 0.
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

        // The tree holds real units while getValue() is normalised to 0..1, hence the conversion.
        if (auto* parameter = presetState.getParameter (parameterId))
            appendParameterChild (tree, parameterId, parameter->convertFrom0to1 (parameter->getValue()));
    }

    // By now the tree has a child for each known parameter, so replacing the state resets none of
    // them by omission.
    presetState.replaceState (tree);
    kelvo::announceParameterValuesToLv2Host (*this);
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
    // An unreadable preset gives an invalid tree, and the short circuit then leaves the parameters
    // and the undo history alone.
    return tree.isValid() && presetState.applyPreset (&undoManager, tree, kelvo::preset::presetNameOf (file));
}

void DelayProcessor::initialisePreset()
{
    // The tree carries the state type but no parameter children, and goes through the same
    // undoable path as a loaded preset.
    presetState.applyPreset (&undoManager, juce::ValueTree (presetState.stateType),
                             kelvo::PresetState::defaultPresetName);
}

// The entry point JUCE's plug-in wrappers call for each new instance; the caller owns the result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new DelayProcessor();
}

std::int32_t DelayProcessor::queryIEditController (const Steinberg::TUID interfaceId, void** object)
{
    return nksPlugin.queryIEditController (interfaceId, object);
}

std::int32_t DelayProcessor::queryIAudioProcessor (const Steinberg::TUID interfaceId, void** object)
{
    return nksPlugin.queryIAudioProcessor (interfaceId, object);
}

void DelayProcessor::setIComponentHandler (Steinberg::FUnknown* handler)
{
    nksPlugin.setIComponentHandler (handler);
}

void DelayProcessor::setIHostApplication (Steinberg::FUnknown* host)
{
    nksPlugin.setIHostApplication (host);
}

bool DelayProcessor::getPluginHasMainInput() const
{
    return nksPlugin.getPluginHasMainInput();
}
