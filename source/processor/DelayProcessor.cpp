#include "processor/DelayProcessor.h"

#include "dsp/LineRetiming.h"
#include "dsp/LockLoop.h"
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
#include <span>
#include <utility>
#include <vector>

namespace
{
bool isOn (const std::atomic<float>* parameter)
{
    return parameter->load (std::memory_order_relaxed) > 0.5f;
}

float valueOf (const std::atomic<float>* parameter)
{
    return parameter->load (std::memory_order_relaxed);
}

constexpr float halfPi = 1.5707963f;

// Equal-power law: both paths at -3 dB in the middle.
float dryGainFor (float mix)
{
    return std::cos (mix * halfPi);
}

float wetGainFor (float mix)
{
    return std::sin (mix * halfPi);
}

float outputGainFor (float decibels)
{
    return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
}

// The ring modulator is off at 0.5 Hz and below, so its default of 0 Hz means no modulation.
float ringSwitchFor (float ringHz)
{
    return ringHz > 0.5f ? 1.0f : 0.0f;
}

kelvo::dsp::ResponseWeights responseWeightsFor (float filterType)
{
    const auto type = (int) filterType;
    return { type == 0 ? 1.0f : 0.0f, type == 1 ? 1.0f : 0.0f, type == 2 ? 1.0f : 0.0f };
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
    , nksPlugin (vantrel::nks::createMetadata)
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

void DelayProcessor::prepareToPlay (double sampleRate, int)
{
    const auto lockOn = isOn (lockParam);
    inputGainRamp.prepare (sampleRate, valueOf (inGainParam), isOn (bypassParam));

    const auto oldLength = bufferLength;
    const auto longestKept = std::max (1, oldLength - 2);
    const auto loopNow = std::clamp ((int) std::round (currentLoopLength (lockOn)), 1, longestKept);
    const auto delayNow = std::clamp ((int) std::round (delaySamplesSmoothed.current), 1, longestKept);
    const auto rateChanged = sampleRate != currentSampleRate && oldLength > 2;
    const auto newLength = kelvo::dsp::usedDelayLength (sampleRate);

    if (!lockOn)
    {
        loopBuffer.clear();
        delayBuffer.clear();
        writePosition = 0;
        linesInStep = true;
    }
    else if (rateChanged)
    {
        retimeLockedLines (sampleRate, oldLength, newLength, loopNow, delayNow);
        linesInStep = false;
    }

    currentSampleRate = sampleRate;
    bufferLength = newLength;
    writePosition %= newLength;
    snapshotCountdown = 0;
    displayFeed.prepare ((float) sampleRate, valueOf (filterHzParam));

    resetSmoothers (sampleRate);
    loopEcho.prepare (sampleRate, lockOn);

    keyFollower.reset();
    outputFilter.reset();
    coefficientCutoff = -1.0f;
    ringPhase = 0.0;

    jumpSmoothersToParameters (lockOn);
    prepareLengths (sampleRate, lockOn, rateChanged, oldLength, loopNow);
    kelvo::announceParameterValuesToLv2Host (*this);
}

std::array<DelayProcessor::SmootherRamp, DelayProcessor::numSmoothers>
    DelayProcessor::smootherRamps() noexcept
{
    return { {
        { &delaySamplesSmoothed, 0.15 }, { &loopSamplesSmoothed, 0.15 }, { &feedbackSmoothed, 0.03 },
        { &dryGainSmoothed, 0.03 },      { &wetGainSmoothed, 0.03 },     { &lockAmountSmoothed, 0.04 },
        { &bypassSmoothed, 0.05 },       { &pingPongSmoothed, 0.02 },    { &widthSmoothed, 0.03 },
        { &filterEnvSmoothed, 0.03 },    { &filterHzSmoothed, 0.05 },    { &filterResSmoothed, 0.05 },
        { &highPassWeight, 0.05 },       { &lowPassWeight, 0.05 },       { &notchWeight, 0.05 },
        { &duckSmoothed, 0.03 },         { &sourceGainSmoothed, 0.02 },  { &outGainSmoothed, 0.03 },
        { &lockSatSmoothed, 0.03 },      { &ringHzSmoothed, 0.05 },      { &ringOnSmoothed, 0.03 },
    } };
}

void DelayProcessor::resetSmoothers (double sampleRate)
{
    for (auto [smoother, seconds] : smootherRamps())
        smoother->reset (sampleRate, seconds);
}

bool DelayProcessor::anySmootherMoving() noexcept
{
    const auto ramps = smootherRamps();
    return std::any_of (ramps.begin(), ramps.end(),
                        [] (const SmootherRamp& r) { return r.smoother->isSmoothing(); });
}

void DelayProcessor::jumpSmoothersToParameters (bool lockOn)
{
    filterEnvSmoothed.jumpTo (valueOf (filterEnvParam));
    duckSmoothed.jumpTo (valueOf (scDuckParam));
    sourceGainSmoothed.jumpTo (isOn (srcMuteParam) ? 0.0f : 1.0f);
    outGainSmoothed.jumpTo (outputGainFor (valueOf (outGainParam)));

    lockAmountSmoothed.jumpTo (lockOn ? 1.0f : 0.0f);
    lockWasOn = lockOn;
    lockSatSmoothed.jumpTo (valueOf (lockSatParam));
    ringHzSmoothed.jumpTo (valueOf (lockRingParam));
    ringOnSmoothed.jumpTo (ringSwitchFor (valueOf (lockRingParam)));
    bypassSmoothed.jumpTo (isOn (bypassParam) ? 1.0f : 0.0f);
    pingPongSmoothed.jumpTo (isOn (pingPongParam) ? 1.0f : 0.0f);
    widthSmoothed.jumpTo (valueOf (widthParam));
    filterHzSmoothed.jumpTo (valueOf (filterHzParam));
    filterResSmoothed.jumpTo (valueOf (filterResParam));

    const auto weights = responseWeightsFor (valueOf (filterTypeParam));
    highPassWeight.jumpTo (weights.highPass);
    lowPassWeight.jumpTo (weights.lowPass);
    notchWeight.jumpTo (weights.notch);

    feedbackSmoothed.jumpTo (valueOf (feedbackParam));
    const auto mix = valueOf (mixParam);
    dryGainSmoothed.jumpTo (dryGainFor (mix));
    wetGainSmoothed.jumpTo (wetGainFor (mix));
}

void DelayProcessor::prepareLengths (double sampleRate, bool lockOn, bool rateChanged, int oldLength,
                                     int measuredLoop)
{
    auto delay = delayLengthFor (getEffectiveDelayMs(), sampleRate);

    if (lockOn)
        delay = std::round (delay);

    delaySamplesSmoothed.jumpTo (delay);

    auto loop = delay;

    if (lockOn && rateChanged)
        loop = lockedLoopLengthFor (sampleRate);
    else if (lockOn && oldLength > 2)
        loop = (float) measuredLoop;

    loop = loop < 1.0f ? 1.0f : std::min ((float) (bufferLength - 2), loop);
    loopSamplesSmoothed.jumpTo (loop);

    if (rateChanged || oldLength < 3 || !lockOn)
        loopGrowLimit = loop;
}

// A locked loop keeps its length in milliseconds at a new rate: the newest loop length of the
// loop line and the newest delay length of the free-running line are resampled to the new rate
// and placed just behind a write position of 0.
void DelayProcessor::retimeLockedLines (double sampleRate, int oldLength, int newLength, int measuredLoop,
                                        int measuredDelay)
{
    const auto newCount = [newLength] (double ms, double rate)
    { return std::clamp ((int) std::round (ms * rate / 1000.0), 1, newLength - 2); };
    const auto delayMs = getEffectiveDelayMs();
    const auto newLoop =
        newCount (kelvo::dsp::lock::lockedLoopMs (delayMs, valueOf (lockTimeOffsetParam)), sampleRate);
    const auto newDelay = newCount (delayMs, sampleRate);

    // The only allocation after construction, and only here: the scratch copy of a re-timing.
    std::vector<float> scratch;
    scratch.reserve ((size_t) std::max (measuredLoop, measuredDelay));

    for (int c = 0; c < kelvo::dsp::DelayBuffer::numChannels; ++c)
    {
        const std::span loopLine (loopBuffer.getChannel (c), (size_t) kelvo::dsp::DelayBuffer::capacity);
        const std::span delayLine (delayBuffer.getChannel (c), (size_t) kelvo::dsp::DelayBuffer::capacity);
        kelvo::dsp::retimeLineTail (loopLine, oldLength, writePosition, measuredLoop, newLength, newLoop,
                                    scratch);
        kelvo::dsp::retimeLineTail (delayLine, oldLength, writePosition, measuredDelay, newLength, newDelay,
                                    scratch);
    }

    writePosition = 0;
}

void DelayProcessor::releaseResources() {}

void DelayProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = juce::jmin (2, getMainBusNumOutputChannels(), buffer.getNumChannels());
    auto* const* channels = buffer.getArrayOfWritePointers();

    applyInputGain (channels, numChannels, numSamples);
    updateHostTempo();
    auto block = beginBlock (buffer, numChannels);
    raisePeaks (channels, numChannels, numSamples, 0);
    keyFollower.sanitise();

    FilterTrace trace{ juce::jmin (valueOf (filterHzParam), 0.49f * block.sampleRate) };

    // Most blocks ramp nothing; they read the targets directly, which is what advancing a
    // smoother that has arrived returns anyway.
    const auto steady = !anySmootherMoving();
    block.lockIdle = steady && !block.lockOn && lockAmountSmoothed.target == 0.0f && loopEcho.fade == 0.0 &&
                     loopEcho.filled == 0;

    linesInStep = linesInStep && linesStayInStep (block.lockOn);

    if (numChannels == 2)
        steady ? processSteadyBlock<2> (channels, numSamples, block, trace)
               : processSamples<2> (channels, numSamples, block, trace);
    else if (numChannels == 1)
        steady ? processSteadyBlock<1> (channels, numSamples, block, trace)
               : processSamples<1> (channels, numSamples, block, trace);

    publishDisplay (channels, numChannels, numSamples, trace, block.lockOn);

    for (int channel = numChannels; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);
}

// Unlocked, with the lock amount at rest at 0 and both lengths moving together, the loop line is
// written exactly what the free-running line is, so lines that start out equal stay equal.
bool DelayProcessor::linesStayInStep (bool lockOn) const noexcept
{
    const auto& d = delaySamplesSmoothed;
    const auto& l = loopSamplesSmoothed;
    const auto sameLength = d.current == l.current && d.target == l.target && d.countdown == l.countdown &&
                            (d.countdown <= 0 || d.step == l.step);
    return !lockOn && sameLength && lockAmountSmoothed.current == 0.0f && lockAmountSmoothed.target == 0.0f &&
           !lockAmountSmoothed.isSmoothing();
}

void DelayProcessor::applyInputGain (float* const* channels, int numChannels, int numSamples)
{
    inputGainRamp.process (channels, numChannels, numSamples, valueOf (inGainParam), isOn (bypassParam));

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            channels[c][i] = kelvo::dsp::DelayBuffer::finiteOrZero (channels[c][i]);
}

DelayProcessor::BlockSettings DelayProcessor::beginBlock (juce::AudioBuffer<float>& buffer, int numChannels)
{
    BlockSettings block;
    block.numChannels = numChannels;
    block.sampleRate = (float) currentSampleRate;

    const auto mix = valueOf (mixParam);
    block.lockOn = isOn (lockParam);
    block.pingPongOn = isOn (pingPongParam);
    block.jitterOn = isOn (lockJitterParam);
    lockAmountSmoothed.setTarget (block.lockOn ? 1.0f : 0.0f);
    feedbackSmoothed.setTarget (valueOf (feedbackParam));

    if (block.lockOn && !lockWasOn)
    {
        // The loop starts as exactly one whole-sample delay of what the line holds.
        const auto onsetLength = std::round (delaySamplesSmoothed.current);
        delaySamplesSmoothed.jumpTo (onsetLength);
        loopSamplesSmoothed.jumpTo (onsetLength);
        loopGrowLimit = onsetLength;
        pingPongAtLock = block.pingPongOn;
    }

    lockWasOn = block.lockOn;

    lockSatSmoothed.setTarget (valueOf (lockSatParam));
    ringHzSmoothed.setTarget (valueOf (lockRingParam));
    ringOnSmoothed.setTarget (ringSwitchFor (valueOf (lockRingParam)));
    bypassSmoothed.setTarget (isOn (bypassParam) ? 1.0f : 0.0f);
    pingPongSmoothed.setTarget (block.pingPongOn ? 1.0f : 0.0f);
    widthSmoothed.setTarget (valueOf (widthParam));
    duckSmoothed.setTarget (valueOf (scDuckParam));
    sourceGainSmoothed.setTarget (isOn (srcMuteParam) ? 0.0f : 1.0f);
    outGainSmoothed.setTarget (outputGainFor (valueOf (outGainParam)));

    keyFollower.setTimes (valueOf (scAttackParam), valueOf (scReleaseParam), currentSampleRate);
    block.externalKey = (int) valueOf (scSourceParam) == 1;

    if (block.externalKey && getBusCount (true) > 1)
    {
        const auto count = getChannelCountOfBus (true, 1);
        const auto first = getChannelIndexInProcessBlockBuffer (true, 1, 0);

        if (count > 0 && first + count <= buffer.getNumChannels())
        {
            block.sidechainLeft = buffer.getReadPointer (first);
            block.sidechainRight = buffer.getReadPointer (count > 1 ? first + 1 : first);
        }
    }

    filterEnvSmoothed.setTarget (valueOf (filterEnvParam));
    filterHzSmoothed.setTarget (valueOf (filterHzParam));
    filterResSmoothed.setTarget (valueOf (filterResParam));
    const auto weights = responseWeightsFor (valueOf (filterTypeParam));
    highPassWeight.setTarget (weights.highPass);
    lowPassWeight.setTarget (weights.lowPass);
    notchWeight.setTarget (weights.notch);
    dryGainSmoothed.setTarget (dryGainFor (mix));
    wetGainSmoothed.setTarget (wetGainFor (mix));

    setLengthTargets (block.lockOn);
    return block;
}

void DelayProcessor::setLengthTargets (bool lockOn)
{
    const auto delay = delayLengthFor (getEffectiveDelayMs(), currentSampleRate);
    delaySamplesSmoothed.setTarget (lockOn ? std::round (delay) : delay);
    loopSamplesSmoothed.setTarget (lockOn ? lockedLoopLengthFor (currentSampleRate) : delay);
}

float DelayProcessor::delayLengthFor (float milliseconds, double sampleRate) const noexcept
{
    const auto samples = (float) (milliseconds * sampleRate / 1000.0);
    return samples < 1.0f ? 1.0f : std::min ((float) (bufferLength - 2), samples);
}

float DelayProcessor::lockedLoopLengthFor (double sampleRate) const noexcept
{
    const auto ms = kelvo::dsp::lock::lockedLoopMs (getEffectiveDelayMs(), valueOf (lockTimeOffsetParam));
    return kelvo::dsp::lock::lockedLoopSamples (ms, sampleRate, bufferLength);
}

float DelayProcessor::nextLoopLength (bool lockOn) noexcept
{
    const auto length = loopSamplesSmoothed.next();

    return lockOn ? kelvo::dsp::lock::limitGrowth (length, loopGrowLimit, bufferLength) : length;
}

float DelayProcessor::currentLoopLength (bool lockOn) const noexcept
{
    return lockOn ? std::min (loopGrowLimit, loopSamplesSmoothed.current) : loopSamplesSmoothed.current;
}

float DelayProcessor::keyAt (const BlockSettings& block, const std::array<float, 2>& input,
                             int index) const noexcept
{
    using kelvo::dsp::KeyFollower;

    if (!block.externalKey)
        return KeyFollower::keyOf (input[0], block.numChannels > 1 ? input[1] : input[0]);

    if (block.sidechainLeft == nullptr)
        return 0.0f;

    return KeyFollower::keyOf (block.sidechainLeft[index], block.sidechainRight[index]);
}

DelayProcessor::FilterStep DelayProcessor::nextFilterStep (float keyLevel, float sampleRate,
                                                           FilterTrace& trace) noexcept
{
    const auto base = filterHzSmoothed.next();
    const auto octaves = filterEnvSmoothed.next();
    const auto cutoff = kelvo::dsp::envelopedCutoff (base, octaves, keyLevel, sampleRate);
    const auto resonance = filterResSmoothed.next();

    if (cutoff.hz != coefficientCutoff || resonance != coefficientResonance)
    {
        filterCoefficients = kelvo::dsp::SvfCoefficients::make (cutoff.hz, sampleRate, resonance);
        coefficientCutoff = cutoff.hz;
        coefficientResonance = resonance;
    }

    trace.cutoffHz = cutoff.hz;
    trace.octavesMoved = cutoff.octavesMoved;
    return { filterCoefficients, { highPassWeight.next(), lowPassWeight.next(), notchWeight.next() } };
}

DelayProcessor::LockStep DelayProcessor::nextLockStep (float lockAmount) noexcept
{
    LockStep step;
    step.saturation = lockSatSmoothed.next();
    const auto ringHz = ringHzSmoothed.next();
    step.ringDepth = ringOnSmoothed.next() * lockAmount;

    const auto phase = kelvo::dsp::lock::advanceRingPhase (ringPhase, ringHz, currentSampleRate);
    // Without modulation the sine would be multiplied by 0; most samples skip it. The phase is
    // kept in double so that it never drifts; its sine is only needed at float precision.
    if (step.ringDepth != 0.0f)
        step.ringSine = kelvo::dsp::lock::ringSine ((float) phase);

    return step;
}

template <int numChannels>
std::array<float, 2> DelayProcessor::lockOutput (const std::array<float, 2>& loopTap, float loopLength,
                                                 float lockAmount, const LockStep& step,
                                                 const BlockSettings& block) noexcept
{
    constexpr auto stereo = numChannels == 2;
    std::array<float, 2> out{};

    for (size_t c = 0; c < (size_t) numChannels; ++c)
        out[c] = kelvo::dsp::lock::ringModulate (loopTap[c], step.ringSine, step.ringDepth);

    const auto echo = loopEcho.process (out[0], stereo ? out[1] : out[0], loopLength,
                                        loopEchoOn (block, stereo), block.jitterOn);

    if constexpr (stereo)
    {
        kelvo::dsp::lock::addEcho (out[0], echo.left, lockAmount);
        kelvo::dsp::lock::addEcho (out[1], echo.right, lockAmount);
    }
    else
    {
        kelvo::dsp::lock::addEcho (out[0], (echo.left + echo.right) * 0.5f, lockAmount);
    }

    return out;
}

// Ping-pong switched on after a loop was captured without it does not make the loop bounce; it
// brings in the loop echo instead.
bool DelayProcessor::loopEchoOn (const BlockSettings& block, bool stereo) const noexcept
{
    return block.lockOn && (block.jitterOn || (stereo && block.pingPongOn && !pingPongAtLock));
}

// A steady chunk may leave its loop-line writes until after its reads when no read can reach them:
// every read lies at least the loop length behind its sample, and a loop that grows does so from
// the length it has.
bool DelayProcessor::deferLoopWrites (float shortestLoopLength) noexcept
{
    return shortestLoopLength >= (float) (steadyChunkLength + 2);
}

// The loop-line writes of a steady chunk, one channel at a time as plain loops.
template <int numChannels>
void DelayProcessor::writeLoopChunk (LockChunk& lockChunk, int firstPosition, int numSamples, float feedback,
                                     float lockAmount, float saturation) noexcept
{
    auto& written = lockChunk.written;
    const auto beforeWrap = std::min (numSamples, bufferLength - firstPosition);

    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        auto* line = loopBuffer.getChannel ((int) c);
        const auto* feed = lockChunk.feed[c].data();
        const auto* tap = lockChunk.crossedTap[c].data();

        // Straight into the line, unless the chunk's positions wrap round its end.
        if (beforeWrap == numSamples)
        {
            kelvo::dsp::lock::loopWriteRun (feed, tap, line + firstPosition, numSamples, feedback, lockAmount,
                                            saturation);
            continue;
        }

        kelvo::dsp::lock::loopWriteRun (feed, tap, written.data(), numSamples, feedback, lockAmount,
                                        saturation);
        std::copy_n (written.data(), beforeWrap, line + firstPosition);
        std::copy_n (written.data() + beforeWrap, numSamples - beforeWrap, line);
    }
}

// The steady loop's counterpart of lockOutput and the wet mix for a whole chunk, whose loop taps,
// live taps and loop lengths the line loop has gathered.
template <int numChannels>
void DelayProcessor::mixLockChunk (LockChunk& lockChunk, const float* keyLevels, const float* ringSines,
                                   int numSamples, float duck, float lockAmount, float ringDepth, float width,
                                   const BlockSettings& block, ChunkChannels& wet) noexcept
{
    namespace lock = kelvo::dsp::lock;
    constexpr auto stereo = numChannels == 2;
    auto& out = lockChunk.lockOut;
    auto& echo = lockChunk.echo;

    for (size_t c = 0; c < (size_t) numChannels; ++c)
        lock::ringModulateRun (out[c].data(), ringSines, numSamples, ringDepth);

    // A chunk with one loop length spares the echo looking for where the length changes.
    const auto* loopRight = out[stereo ? 1 : 0].data();
    const auto echoOn = loopEchoOn (block, stereo);

    if (lockChunk.oneLoopLength)
        loopEcho.process (out[0].data(), loopRight, lockChunk.loopLength[0], echo[0].data(), echo[1].data(),
                          numSamples, echoOn, block.jitterOn);
    else
        loopEcho.process (out[0].data(), loopRight, lockChunk.loopLength.data(), echo[0].data(),
                          echo[1].data(), numSamples, echoOn, block.jitterOn);

    // The same arithmetic as lockOutput and the wet mix per sample, in one plain loop over the chunk
    // that keeps each sample's values in registers from the echo's addition to the width.
    const auto n = (size_t) numSamples;

    for (size_t j = 0; j < n; ++j)
    {
        const auto duckGain = lock::duckGain (duck, keyLevels[j], lockAmount);

        if constexpr (stereo)
        {
            const auto left = out[0][j] + echo[0][j] * lockAmount;
            const auto right = out[1][j] + echo[1][j] * lockAmount;
            const auto wetLeft = lock::wetMix (left, lockChunk.liveTap[0][j], duckGain, lockAmount);
            const auto wetRight = lock::wetMix (right, lockChunk.liveTap[1][j], duckGain, lockAmount);

            // applyWidth, spelt out so that the loop runs four samples at a time.
            const auto mid = (wetLeft + wetRight) * 0.5f;
            const auto side = (wetLeft - wetRight) * 0.5f * width;
            wet[0][j] = mid + side;
            wet[1][j] = mid - side;
        }
        else
        {
            const auto mono = out[0][j] + (echo[0][j] + echo[1][j]) * 0.5f * lockAmount;
            wet[0][j] = lock::wetMix (mono, lockChunk.liveTap[0][j], duckGain, lockAmount);
        }
    }
}

template <int numChannels>
void DelayProcessor::processSamples (float* const* channels, int numSamples, const BlockSettings& block,
                                     FilterTrace& trace) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        processSample<numChannels> (channels, i, block, trace);
}

namespace
{
// The lines of a steady block whose lock section is idle and whose loop line mirrors the
// free-running one, with what they need per block.
struct MirroredLines
{
    float* const* delay;
    float* const* loop;
    int length;
    float delayLength;
    float sourceGain, feedback, pingPong, width, wetGain, dryGain;
};

constexpr int longestLineRun = 64;
using LineRun = std::array<float, longestLineRun>;

// A run of samples from `position` on that does not wrap the write index, with a delay longer
// than the run, so that no tap reads a sample the run writes. The taps are therefore read first,
// then the values written and the mixed signal worked out, and the writes made last: plain loops
// over the run that the compiler does several samples at a time, with the arithmetic of a sample
// at a time.
template <int numChannels>
void runMirroredLines (const MirroredLines& lines, const float* const* input, float* const* mixed,
                       int position, int count) noexcept
{
    namespace dsp = kelvo::dsp;
    constexpr auto stereo = numChannels == 2;
    jassert (count <= longestLineRun && position + count <= lines.length);

    if (count <= 0)
        return;

    // The wrap adds either the length or zero (which leaves a position exactly as it is), so
    // that the loop has no branch.
    const auto delayLength = lines.delayLength;
    const auto lineLength = (float) lines.length;
    const auto tapAt = [delayLength, lineLength, position] (int j) noexcept
    {
        const auto behind = (float) (position + j) - delayLength;
        const auto wrap = behind < 0.0f ? lineLength : 0.0f;
        return behind + wrap;
    };

    // Left uninitialised: every loop below reads only the `count` samples written before it.
    std::array<int, longestLineRun> first;
    LineRun fraction;
    const auto firstIndex = (int) tapAt (0);
    // Mostly the run reads one stretch of the line, which needs no index per sample.
    auto outOfStep = (int) tapAt (count - 1) + 1 >= lines.length ? 1 : 0;

    for (int j = 0; j < count; ++j)
    {
        const auto p = tapAt (j);
        const auto index = (int) p;
        first[(size_t) j] = index;
        fraction[(size_t) j] = p - (float) index;
        outOfStep += index != firstIndex + j ? 1 : 0;
    }

    // Every write into the lines is cleaned, so their samples are finite.
    std::array<LineRun, 2> taps;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto* line = lines.delay[c];
        auto& tap = taps[(size_t) c];

        if (outOfStep == 0)
        {
            const auto* s = line + firstIndex;
            for (int j = 0; j < count; ++j)
                tap[(size_t) j] = s[j] + (s[j + 1] - s[j]) * fraction[(size_t) j];
        }
        else
        {
            for (int j = 0; j < count; ++j)
            {
                const auto i0 = first[(size_t) j];
                const auto i1 = i0 + 1 == lines.length ? 0 : i0 + 1;
                tap[(size_t) j] = line[i0] + (line[i1] - line[i0]) * fraction[(size_t) j];
            }
        }
    }

    std::array<LineRun, 2> written;

    for (int j = 0; j < count; ++j)
    {
        const auto jj = (size_t) j;
        const auto a = lines.sourceGain * input[0][j];

        if constexpr (stereo)
        {
            const auto b = lines.sourceGain * input[1][j];
            const auto feed = dsp::pingPongFeed ({ a, b }, lines.pingPong);
            const auto crossed = dsp::crossTaps ({ taps[0][jj], taps[1][jj] }, lines.pingPong);
            written[0][jj] = dsp::finiteOrZero (feed.left + lines.feedback * crossed.left);
            written[1][jj] = dsp::finiteOrZero (feed.right + lines.feedback * crossed.right);

            // The wet signal is the loop tap, which mirrors the live one, widened; mixed with the
            // dry signal here already.
            const auto widened = dsp::applyWidth ({ taps[0][jj], taps[1][jj] }, lines.width);
            mixed[0][j] = widened.left * lines.wetGain + a * lines.dryGain;
            mixed[1][j] = widened.right * lines.wetGain + b * lines.dryGain;
        }
        else
        {
            written[0][jj] = dsp::finiteOrZero (a + lines.feedback * taps[0][jj]);
            mixed[0][j] = taps[0][jj] * lines.wetGain + a * lines.dryGain;
        }
    }

    for (int c = 0; c < numChannels; ++c)
    {
        auto* delay = lines.delay[c] + position;
        auto* loop = lines.loop[c] + position;

        for (int j = 0; j < count; ++j)
        {
            delay[j] = written[(size_t) c][(size_t) j];
            loop[j] = written[(size_t) c][(size_t) j];
        }
    }
}

// The taps of a run of samples from `position` on, `tapLength` behind each, from each channel of a
// line, exactly as DelayBuffer::readFinite reads them one at a time. The channels share their
// positions, which are worked out once.
template <int numChannels>
void readLineRun (const float* const* line, int length, float tapLength, int position, int count,
                  float* const* taps) noexcept
{
    // A whole number of samples, as every locked length is, puts each tap exactly on a sample, with a
    // fraction of 0: (float) (position + j) - tapLength is then exact, and so is the wrap. Unless the
    // run crosses the start or the end of the line, its taps lie one after the other.
    if (const auto behind = (float) position - tapLength;
        tapLength == (float) (int) tapLength && (behind >= 0.0f || behind + (float) count <= 0.0f))
    {
        const auto firstIndex = (int) (behind < 0.0f ? behind + (float) length : behind);

        if (firstIndex + count < length)
        {
            for (int c = 0; c < numChannels; ++c)
            {
                const auto* s = line[c] + firstIndex;
                auto* tap = taps[c];
                // The interpolation is kept, with its fraction of 0, rather than copying s[j]: a zero
                // sample then comes out with the sign the one-at-a-time read gives it, bit for bit.
                for (int j = 0; j < count; ++j)
                    tap[j] = s[j] + (s[j + 1] - s[j]) * 0.0f;
            }
            return;
        }
    }

    std::array<int, longestLineRun> first;
    LineRun fraction;
    const auto lineLength = (float) length;
    const auto tapAt = [tapLength, lineLength, position] (int j) noexcept
    {
        const auto behind = (float) (position + j) - tapLength;
        return behind + (behind < 0.0f ? lineLength : 0.0f);
    };
    const auto firstIndex = (int) tapAt (0);
    auto outOfStep = 0;

    for (int j = 0; j < count; ++j)
    {
        const auto p = tapAt (j);
        const auto index = (int) p;
        first[(size_t) j] = index;
        fraction[(size_t) j] = p - (float) index;
        outOfStep += index != firstIndex + j ? 1 : 0;
    }

    // Mostly the run reads one stretch of the line, which needs no index per sample.
    const auto inStep = outOfStep == 0 && firstIndex + count < length;

    for (int c = 0; c < numChannels; ++c)
    {
        auto* tap = taps[c];

        if (inStep)
        {
            const auto* s = line[c] + firstIndex;
            for (int j = 0; j < count; ++j)
                tap[j] = s[j] + (s[j + 1] - s[j]) * fraction[(size_t) j];
            continue;
        }

        const auto* samples = line[c];
        for (int j = 0; j < count; ++j)
        {
            const auto i0 = first[(size_t) j];
            const auto i1 = i0 + 1 == length ? 0 : i0 + 1;
            tap[j] = samples[i0] + (samples[i1] - samples[i0]) * fraction[(size_t) j];
        }
    }
}

// The two lines of a steady chunk while they differ (locked, or not yet back in step), with both
// lengths fixed and longer than the chunk, so that no tap reads a sample the run writes.
struct LockedLines
{
    float* const* delay;
    float* const* loop;
    int length;
    float delayLength, loopLength;
    float sourceGain, feedback, pingPong, loopCrossing, lockAmount, saturation;
};

// Where a locked run leaves the taps the lock section needs of each sample, per channel.
struct LockedRunOutput
{
    float* loopTap[2];
    float* liveTap[2];
};

// A run of samples from `position` on that does not wrap the write index: both lines are written
// as the sample loop writes them, and their taps gathered for the lock section. The loop line's
// writes are those a steady chunk would otherwise leave until after its reads; no read of the
// chunk reaches them, the loop being longer than the chunk. Plain loops over the run, with the
// arithmetic of a sample at a time.
template <int numChannels>
void runLockedLines (const LockedLines& lines, const float* const* input, const LockedRunOutput& out,
                     int position, int count) noexcept
{
    namespace dsp = kelvo::dsp;
    constexpr auto stereo = numChannels == 2;
    jassert (count <= longestLineRun && position + count <= lines.length);

    readLineRun<numChannels> (lines.delay, lines.length, lines.delayLength, position, count, out.liveTap);
    readLineRun<numChannels> (lines.loop, lines.length, lines.loopLength, position, count, out.loopTap);

    // Worked out into arrays of its own and copied out after, so that the loop stores nowhere its
    // loads could come from and the compiler runs it four samples at a time.
    std::array<LineRun, 2> written, feeds, crossed;

    for (int j = 0; j < count; ++j)
    {
        const auto jj = (size_t) j;
        const auto a = lines.sourceGain * input[0][j];

        if constexpr (stereo)
        {
            const auto b = lines.sourceGain * input[1][j];
            const auto feed = dsp::pingPongFeed ({ a, b }, lines.pingPong);
            const auto d = dsp::crossTaps ({ out.liveTap[0][j], out.liveTap[1][j] }, lines.pingPong);
            const auto l = dsp::crossTaps ({ out.loopTap[0][j], out.loopTap[1][j] }, lines.loopCrossing);
            written[0][jj] = dsp::finiteOrZero (feed.left + lines.feedback * d.left);
            written[1][jj] = dsp::finiteOrZero (feed.right + lines.feedback * d.right);
            feeds[0][jj] = feed.left;
            feeds[1][jj] = feed.right;
            crossed[0][jj] = l.left;
            crossed[1][jj] = l.right;
        }
        else
        {
            written[0][jj] = dsp::finiteOrZero (a + lines.feedback * out.liveTap[0][j]);
            feeds[0][jj] = a;
            crossed[0][jj] = out.loopTap[0][j];
        }
    }

    for (int c = 0; c < numChannels; ++c)
    {
        const auto k = (size_t) c;
        std::copy_n (written[k].data(), count, lines.delay[c] + position);
        dsp::lock::loopWriteRun (feeds[k].data(), crossed[k].data(), lines.loop[c] + position, count,
                                 lines.feedback, lines.lockAmount, lines.saturation);
    }
}
} // namespace

// The sample loop of a block in which no smoother moves. It runs the same stages in the same
// order as processSample, but on local copies of the state it carries from sample to sample and
// with everything that only changes per block worked out once: the compiler can then keep the
// loop's values in registers instead of reloading them after every store to a buffer.
// Most steady blocks need neither the lock section nor the filter envelope; each combination gets
// a loop of its own so that the common ones carry nothing they do not use.
template <int numChannels>
void DelayProcessor::processSteadyBlock (float* const* channels, int numSamples, const BlockSettings& block,
                                         FilterTrace& trace) noexcept
{
    const auto plainLines = block.lockIdle && linesInStep;
    const auto envelope = filterEnvSmoothed.target != 0.0f;

    if (plainLines)
        envelope ? processSteadySamples<numChannels, true, true> (channels, numSamples, block, trace)
                 : processSteadySamples<numChannels, true, false> (channels, numSamples, block, trace);
    else
        envelope ? processSteadySamples<numChannels, false, true> (channels, numSamples, block, trace)
                 : processSteadySamples<numChannels, false, false> (channels, numSamples, block, trace);
}

// plainLines: the lock section is idle and the loop line mirrors the free-running one.
// envelope: the filter envelope can move the cutoff.
template <int numChannels, bool plainLines, bool envelope>
void DelayProcessor::processSteadySamples (float* const* channels, int numSamples, const BlockSettings& block,
                                           FilterTrace& trace) noexcept
{
    namespace dsp = kelvo::dsp;
    constexpr auto stereo = numChannels == 2;
    using Frame = std::array<float, 2>;

    const auto duck = duckSmoothed.target;
    const auto sourceGain = sourceGainSmoothed.target;
    const auto outGain = outGainSmoothed.target;
    const auto delayLength = delaySamplesSmoothed.target;
    const auto loopTarget = loopSamplesSmoothed.target;
    const auto feedback = feedbackSmoothed.target;
    const auto dryGain = dryGainSmoothed.target;
    const auto wetGain = wetGainSmoothed.target;
    const auto lock = lockAmountSmoothed.target;
    const auto bypass = bypassSmoothed.target;
    const auto pingPong = pingPongSmoothed.target;
    const auto width = widthSmoothed.target;
    const auto loopCrossing = pingPong - lock * pingPong * (pingPongAtLock ? 0.0f : 1.0f);

    LockStep lockStep;
    lockStep.saturation = lockSatSmoothed.target;
    lockStep.ringDepth = ringOnSmoothed.target * lock;
    const auto ringStep = dsp::lock::ringPhaseStep (ringHzSmoothed.target, currentSampleRate);

    const auto sampleRate = block.sampleRate;
    const auto baseHz = filterHzSmoothed.target;
    const auto octaves = filterEnvSmoothed.target;
    const auto resonance = filterResSmoothed.target;
    const auto base = dsp::cutoffBase (baseHz, sampleRate);
    const auto damping = dsp::SvfCoefficients::dampingFor (resonance);
    const dsp::ResponseWeights weights{ highPassWeight.target, lowPassWeight.target, notchWeight.target };

    // The activity can only rise while the envelope moves the cutoff and sound passes unbypassed,
    // and never above 1 - bypass.
    const auto tracksActivity = envelope && bypass < 0.99f;
    const auto activityCeiling = 1.0f - bypass;

    const auto linesEqual = plainLines || linesInStep;
    const auto externalKey = block.externalKey;
    const auto* sidechainLeft = block.sidechainLeft;
    const auto* sidechainRight = block.sidechainRight;
    const auto lockOn = block.lockOn;
    const auto lockIdle = plainLines || block.lockIdle;
    const auto length = bufferLength;

    float* const in[2]{ channels[0], channels[stereo ? 1 : 0] };
    float* const delayLine[2]{ delayBuffer.getChannel (0), delayBuffer.getChannel (1) };
    float* const loopLine[2]{ loopBuffer.getChannel (0), loopBuffer.getChannel (1) };

    const MirroredLines mirrored{ delayLine, loopLine, length, delayLength, sourceGain,
                                  feedback,  pingPong, width,  wetGain,     dryGain };

    auto follower = keyFollower;
    auto filterState = outputFilter;
    auto coefficients = filterCoefficients;
    auto coefficientHz = coefficientCutoff;
    auto coefficientQ = coefficientResonance;
    auto growLimit = loopGrowLimit;
    auto phase = ringPhase;
    auto position = writePosition;
    auto activity = trace.activity;

    // The octaves moved are a pure function of the cutoff within the block, and the cutoff holds
    // still whenever the key level does (a saturated key, or silence).
    auto cutoffHz = trace.cutoffHz;
    auto movedHz = std::numeric_limits<float>::quiet_NaN();
    auto moved = 0.0f;

    // Without the envelope the cutoff is the base for the whole block.
    if (!envelope && numSamples > 0)
    {
        cutoffHz = base;

        if (cutoffHz != coefficientHz || resonance != coefficientQ)
        {
            coefficients = dsp::SvfCoefficients::make (cutoffHz, sampleRate, resonance);
            coefficientHz = cutoffHz;
            coefficientQ = resonance;
        }
    }

    // The key follower and the ring oscillator depend on nothing the delay lines compute, and
    // their recursions are chains of dependent operations, like the filter's. So they run in the
    // filter's loop (a chunk ahead where the lines or the cutoffs need them first): the chains
    // then proceed side by side instead of one after the other. The cutoffs with their
    // coefficients and the ring sines follow in plain loops of their own, where neighbouring
    // samples are worked out together.
    constexpr int chunkLength = steadyChunkLength;
    static_assert (chunkLength <= longestLineRun);
    std::array<std::array<float, chunkLength>, 2> keyRuns{}, ringPhaseRuns{};
    std::array<float, chunkLength> ringSines{}, cutoffs{};
    std::array<float, envelope ? chunkLength : 1> a1Run{}, a2Run{}, a3Run{};
    std::array<std::array<float, chunkLength>, 2> wetRun{}, mixedRun{}, outputRun{}, bandRun{}, lowRun{};
    LockChunk lockChunk;

    // Only the filter envelope and the ducker use the key levels; the envelope itself runs on
    // regardless, for the blocks that follow. The main input was cleaned of non-finite samples
    // before the loop.
    constexpr auto keyLevelsUsed = envelope || !plainLines;
    const auto followKey = [&] (int i, float& keyLevel) noexcept
    {
        float key = 0.0f;
        if (!externalKey)
            key = (std::abs (in[0][i]) + std::abs (in[stereo ? 1 : 0][i])) * 0.5f;
        else if (sidechainLeft != nullptr)
            key = dsp::KeyFollower::keyOf (sidechainLeft[i], sidechainRight[i]);

        follower.follow (key);

        if constexpr (keyLevelsUsed)
            keyLevel = follower.level();
    };

    // Without modulation the ring's sines are multiplied by 0, and its phases are not needed. At
    // 0 Hz (the default) the phase stands still: adding a step of 0 leaves it as it is.
    const auto ringUsed = lockStep.ringDepth != 0.0f;
    const auto ringTurns = ringStep != 0.0;
    const auto followRing = [&] (float& ringPhaseNow) noexcept
    {
        const auto now = ringTurns ? dsp::lock::advanceRingPhaseBy (phase, ringStep) : phase;

        if (ringUsed)
            ringPhaseNow = (float) now;
    };

    // Where neither the key levels nor the ring phases are used, nothing needs them a chunk
    // ahead, and each chunk's filter loop follows the chunk's own samples.
    constexpr auto followAhead = keyLevelsUsed;
    jassert (followAhead || !ringUsed);

    for (int j = 0; followAhead && j < std::min (chunkLength, numSamples); ++j)
    {
        followKey (j, keyRuns[0][(size_t) j]);
        followRing (ringPhaseRuns[0][(size_t) j]);
    }

    for (int chunkStart = 0, run = 0; chunkStart < numSamples; chunkStart += chunkLength, run ^= 1)
    {
        const auto chunk = std::min (chunkLength, numSamples - chunkStart);
        const auto nextStart = chunkStart + chunkLength;
        const auto nextChunk = std::max (0, std::min (chunkLength, numSamples - nextStart));
        const auto& keyLevels = keyRuns[(size_t) run];
        auto& nextKeyLevels = keyRuns[(size_t) (run ^ 1)];
        auto& nextRingPhases = ringPhaseRuns[(size_t) (run ^ 1)];
        const auto chunkPosition = position;
        const auto loopWritesLater =
            !linesEqual && deferLoopWrites (lockOn ? std::min (growLimit, loopTarget) : loopTarget);

        if (ringUsed)
            dsp::lock::ringSineRun (ringPhaseRuns[(size_t) run].data(), ringSines.data(), chunk);

        // Two plain loops over the chunk, the cutoffs and then their coefficients, which the
        // compiler works through several samples at a time.
        if constexpr (envelope)
        {
            for (int j = 0; j < chunk; ++j)
                cutoffs[(size_t) j] =
                    dsp::envelopedCutoffHz (baseHz, octaves, keyLevels[(size_t) j], sampleRate);

            for (int j = 0; j < chunk; ++j)
            {
                const auto k = dsp::SvfCoefficients::withDamping (cutoffs[(size_t) j], sampleRate, damping);
                a1Run[(size_t) j] = k.a1;
                a2Run[(size_t) j] = k.a2;
                a3Run[(size_t) j] = k.a3;
            }

            const auto last = (size_t) chunk - 1;
            cutoffHz = cutoffs[last];
            coefficients = { damping, a1Run[last], a2Run[last], a3Run[last] };
            coefficientHz = cutoffHz;
            coefficientQ = resonance;
        }

        // Mirrored lines with a delay longer than the chunk go through the chunk as runs of their
        // own, which mix the wet signal with the dry one as well.
        const auto mirroredRuns = plainLines && delayLength >= (float) (chunk + 2);

        for (int done = 0; mirroredRuns && done < chunk;)
        {
            const auto count = std::min (chunk - done, length - position);
            const float* const input[2]{ in[0] + chunkStart + done, in[stereo ? 1 : 0] + chunkStart + done };
            float* const mixed[2]{ mixedRun[0].data() + done, mixedRun[1].data() + done };
            runMirroredLines<numChannels> (mirrored, input, mixed, position, count);
            done += count;
            position += count;

            if (position >= length)
                position = 0;
        }

        // Lines that differ, each with a fixed length longer than the chunk, go through it as runs
        // that gather what the lock section needs.
        const auto lockedRuns = !mirroredRuns && !lockIdle && loopWritesLater &&
                                delayLength >= (float) (chunk + 2) && (!lockOn || growLimit >= loopTarget);

        for (int done = 0; lockedRuns && done < chunk;)
        {
            const auto count = std::min (chunk - done, length - position);
            const float* const input[2]{ in[0] + chunkStart + done, in[stereo ? 1 : 0] + chunkStart + done };
            const LockedLines lines{ delayLine,          loopLine, length,   delayLength,  loopTarget,
                                     sourceGain,         feedback, pingPong, loopCrossing, lock,
                                     lockStep.saturation };
            const auto at = (size_t) done;
            const LockedRunOutput out{ { lockChunk.lockOut[0].data() + at, lockChunk.lockOut[1].data() + at },
                                       { lockChunk.liveTap[0].data() + at,
                                         lockChunk.liveTap[1].data() + at } };
            runLockedLines<numChannels> (lines, input, out, position, count);
            done += count;
            position += count;

            if (position >= length)
                position = 0;
        }

        if (lockedRuns)
        {
            // The loop length holds for the chunk; a locked loop's growth limit still moves on.
            std::fill_n (lockChunk.loopLength.data(), chunk, loopTarget);

            // At its ceiling the limit stays where it is, and stepping it would be a chain of
            // dependent operations as long as the chunk for nothing.
            if (lockOn && growLimit < (float) (length - 2))
                for (int j = 0; j < chunk; ++j)
                    dsp::lock::limitGrowth (loopTarget, growLimit, length);
        }

        lockChunk.oneLoopLength = lockedRuns;

        for (int j = 0; !mirroredRuns && !lockedRuns && j < chunk; ++j)
        {
            const auto i = chunkStart + j;

            Frame x{};
            for (int c = 0; c < numChannels; ++c)
                x[(size_t) c] = in[c][i];

            const auto loopLength =
                lockOn ? dsp::lock::limitGrowth (loopTarget, growLimit, length) : loopTarget;

            // Every write into the lines is cleaned (here, in processSample and in the re-timing),
            // so their samples are finite and the taps need no check of their own.
            Frame d{}, l{};
            for (int c = 0; c < numChannels; ++c)
                d[(size_t) c] = dsp::DelayBuffer::readFinite (delayLine[c], position, delayLength, length);

            if (linesEqual)
                l = d;
            else
                for (int c = 0; c < numChannels; ++c)
                    l[(size_t) c] = dsp::DelayBuffer::readFinite (loopLine[c], position, loopLength, length);

            Frame feed{ sourceGain * x[0], sourceGain * x[1] };
            Frame dc = d, lc = l;

            if constexpr (stereo)
            {
                const auto routed = dsp::pingPongFeed ({ feed[0], feed[1] }, pingPong);
                feed = { routed.left, routed.right };

                const auto crossedDelay = dsp::crossTaps ({ d[0], d[1] }, pingPong);
                const auto crossedLoop = dsp::crossTaps ({ l[0], l[1] }, loopCrossing);
                dc = { crossedDelay.left, crossedDelay.right };
                lc = { crossedLoop.left, crossedLoop.right };
            }

            for (int c = 0; c < numChannels; ++c)
            {
                const auto k = (size_t) c;
                const auto written = dsp::DelayBuffer::finiteOrZero (feed[k] + feedback * dc[k]);
                delayLine[c][position] = written;

                if (linesEqual)
                {
                    loopLine[c][position] = written;
                }
                else if (loopWritesLater)
                {
                    lockChunk.feed[k][(size_t) j] = feed[k];
                    lockChunk.crossedTap[k][(size_t) j] = lc[k];
                }
                else
                {
                    loopLine[c][position] =
                        dsp::lock::loopWrite (feed[k], lc[k], feedback, lock, lockStep.saturation);
                }
            }

            if (++position >= length)
                position = 0;

            if (!lockIdle)
            {
                // The lock output waits for the loop echo, which runs over the chunk below.
                for (size_t c = 0; c < (size_t) numChannels; ++c)
                {
                    lockChunk.lockOut[c][(size_t) j] = l[c];
                    lockChunk.liveTap[c][(size_t) j] = d[c];
                }

                lockChunk.loopLength[(size_t) j] = loopLength;
                continue;
            }

            Frame wet = l;

            if constexpr (stereo)
            {
                const auto widened = dsp::applyWidth ({ wet[0], wet[1] }, width);
                wet = { widened.left, widened.right };
            }

            for (int c = 0; c < numChannels; ++c)
                wetRun[(size_t) c][(size_t) j] = wet[(size_t) c];
        }

        // Locked runs have written the loop line already.
        if (loopWritesLater && !lockedRuns)
            writeLoopChunk<numChannels> (lockChunk, chunkPosition, chunk, feedback, lock,
                                         lockStep.saturation);

        if (!lockIdle)
            mixLockChunk<numChannels> (lockChunk, keyLevels.data(), ringSines.data(), chunk, duck, lock,
                                       lockStep.ringDepth, width, block, wetRun);

        // What follows the lines runs over the whole chunk: the mix and the output stage are the
        // same arithmetic on every sample, which the compiler can do four samples at a time, and
        // the filter keeps its coefficients in registers, the channels' recursions side by side.
        for (int c = 0; !mirroredRuns && c < numChannels; ++c)
        {
            const auto* x = in[c] + chunkStart;
            auto& mixed = mixedRun[(size_t) c];

            for (int j = 0; j < chunk; ++j)
                mixed[(size_t) j] = wetRun[(size_t) c][(size_t) j] * wetGain + x[j] * sourceGain * dryGain;
        }

        const auto coefficientsAt = [&] (size_t j) noexcept
        {
            return envelope ? dsp::SvfCoefficients{ damping, a1Run[envelope ? j : 0], a2Run[envelope ? j : 0],
                                                    a3Run[envelope ? j : 0] }
                            : coefficients;
        };

        // The activity is the largest over the chunk, which the filter does not change; once it
        // has reached its ceiling, nothing more is to be looked at.
        if (envelope && tracksActivity)
        {
            for (int j = 0; j < chunk && activity < activityCeiling; ++j)
            {
                const auto jj = (size_t) j;

                for (int c = 0; c < numChannels; ++c)
                {
                    if (keyLevels[jj] == 0.0f || !(std::abs (mixedRun[(size_t) c][jj]) > 1.0e-6f))
                        continue;

                    const auto hz = cutoffs[jj];

                    if (hz != movedHz)
                    {
                        moved = dsp::octavesMovedFrom (base, hz);
                        movedHz = hz;
                    }

                    activity = std::max (activity, std::min (8.0f * moved, 1.0f) * activityCeiling);
                }
            }
        }

        // The filter's recursion is a chain from sample to sample; the responses blended from its
        // taps are not, and follow over the whole chunk in a plain loop.
        const auto startingFilter = filterState;
        // A stereo chunk's two recursions go side by side, in one register where there is one.
        dsp::StereoSvfRecursion stereoFilter (filterState);

        const auto filterSample = [&] (int j) noexcept
        {
            const auto jj = (size_t) j;
            const auto sampleCoefficients = coefficientsAt (jj);

            if constexpr (stereo)
            {
                dsp::OutputFilter::Taps left, right;
                stereoFilter.advance (mixedRun[0][jj], mixedRun[1][jj], sampleCoefficients, left, right);
                bandRun[0][jj] = left.band;
                lowRun[0][jj] = left.low;
                bandRun[1][jj] = right.band;
                lowRun[1][jj] = right.low;
            }
            else
            {
                const auto taps = filterState.advance (0, mixedRun[0][jj], sampleCoefficients);
                bandRun[0][jj] = taps.band;
                lowRun[0][jj] = taps.low;
            }
        };

        const auto followFrom = followAhead ? nextStart : chunkStart;
        const auto followCount = followAhead ? nextChunk : chunk;

        for (int j = 0; j < followCount; ++j)
        {
            filterSample (j);
            followKey (followFrom + j, nextKeyLevels[(size_t) j]);
            followRing (nextRingPhases[(size_t) j]);
        }

        for (int j = followCount; j < chunk; ++j)
            filterSample (j);

        if constexpr (stereo)
            stereoFilter.storeTo (filterState);

        const auto responseDamping = envelope ? damping : coefficients.damping;
        auto unfinished = 0;

        for (int c = 0; c < numChannels; ++c)
        {
            const auto& mixed = mixedRun[(size_t) c];
            auto& y = outputRun[(size_t) c];

            for (int j = 0; j < chunk; ++j)
            {
                const auto jj = (size_t) j;
                y[jj] = dsp::OutputFilter::respond (mixed[jj],
                                                    { bandRun[(size_t) c][jj], lowRun[(size_t) c][jj] },
                                                    responseDamping, weights, outGain);
                unfinished += dsp::isFiniteValue (y[jj]) ? 0 : 1;
            }
        }

        // A response or a state that overflowed resets its channel from that sample on: the
        // chunk is filtered again, a sample at a time. (A state that stops being finite makes
        // every later response and state of its channel non-finite too, so the states at the
        // end of the chunk tell.)
        if (unfinished != 0 || !filterState.statesFinite())
        {
            filterState = startingFilter;

            for (int j = 0; j < chunk; ++j)
                for (int c = 0; c < numChannels; ++c)
                    outputRun[(size_t) c][(size_t) j] = filterState.process (
                        c, mixedRun[(size_t) c][(size_t) j], coefficientsAt ((size_t) j), weights, outGain);
        }

        // At full bypass the output is the input, already in place.
        if (bypass != 1.0f)
        {
            for (int c = 0; c < numChannels; ++c)
            {
                auto* out = in[c] + chunkStart;
                const auto& y = outputRun[(size_t) c];

                for (int j = 0; j < chunk; ++j)
                    out[j] = dsp::finiteOrZero (y[(size_t) j] + (out[j] - y[(size_t) j]) * bypass);
            }
        }
    }

    keyFollower = follower;
    outputFilter = filterState;
    filterCoefficients = coefficients;
    coefficientCutoff = coefficientHz;
    coefficientResonance = coefficientQ;
    loopGrowLimit = growLimit;
    ringPhase = phase;
    writePosition = position;
    trace.activity = activity;
    trace.cutoffHz = cutoffHz;
}

template <int numChannels>
forcedinline void DelayProcessor::processSample (float* const* channels, int index,
                                                 const BlockSettings& block, FilterTrace& trace) noexcept
{
    using kelvo::dsp::StereoPair;
    constexpr auto stereo = numChannels == 2;
    using Frame = std::array<float, 2>;

    Frame x{};
    for (int c = 0; c < numChannels; ++c)
        x[(size_t) c] = channels[c][index];

    const auto keyLevel = keyFollower.process (keyAt (block, x, index));

    const auto duck = duckSmoothed.next();
    const auto sourceGain = sourceGainSmoothed.next();
    const auto outGain = outGainSmoothed.next();
    const auto delayLength = delaySamplesSmoothed.next();
    const auto loopLength = nextLoopLength (block.lockOn);
    const auto feedback = feedbackSmoothed.next();
    const auto dryGain = dryGainSmoothed.next();
    const auto wetGain = wetGainSmoothed.next();
    const auto lock = lockAmountSmoothed.next();
    const auto lockStep = nextLockStep (lock);
    const auto bypass = bypassSmoothed.next();

    const auto filter = nextFilterStep (keyLevel, block.sampleRate, trace);
    const auto pingPong = pingPongSmoothed.next();
    const auto width = widthSmoothed.next();

    Frame d{}, l{};
    for (int c = 0; c < numChannels; ++c)
    {
        d[(size_t) c] = delayBuffer.read (c, writePosition, delayLength, bufferLength);
        l[(size_t) c] = loopBuffer.read (c, writePosition, loopLength, bufferLength);
    }

    Frame feed{ sourceGain * x[0], sourceGain * x[1] };
    Frame dc = d, lc = l;

    if constexpr (stereo)
    {
        const auto routed = kelvo::dsp::pingPongFeed ({ feed[0], feed[1] }, pingPong);
        feed = { routed.left, routed.right };

        // A loop captured without ping-pong stops crossing once locked.
        const auto loopCrossing = pingPong - lock * pingPong * (pingPongAtLock ? 0.0f : 1.0f);
        const auto crossedDelay = kelvo::dsp::crossTaps ({ d[0], d[1] }, pingPong);
        const auto crossedLoop = kelvo::dsp::crossTaps ({ l[0], l[1] }, loopCrossing);
        dc = { crossedDelay.left, crossedDelay.right };
        lc = { crossedLoop.left, crossedLoop.right };
    }

    for (int c = 0; c < numChannels; ++c)
    {
        const auto i = (size_t) c;
        delayBuffer.write (c, writePosition, feed[i] + feedback * dc[i]);

        loopBuffer.write (c, writePosition,
                          kelvo::dsp::lock::loopWrite (feed[i], lc[i], feedback, lock, lockStep.saturation));
    }

    // With the lock wholly off and its echo silent, ring depth, echo, ducking and crossfade all
    // multiply by zero and the wet signal is the loop tap itself.
    Frame wet = l;

    if (!block.lockIdle)
    {
        const auto lockOut = lockOutput<numChannels> (l, loopLength, lock, lockStep, block);
        const auto duckGain = kelvo::dsp::lock::duckGain (duck, keyLevel, lock);

        for (int c = 0; c < numChannels; ++c)
            wet[(size_t) c] = kelvo::dsp::lock::wetMix (lockOut[(size_t) c], d[(size_t) c], duckGain, lock);
    }

    if constexpr (stereo)
    {
        const auto widened = kelvo::dsp::applyWidth ({ wet[0], wet[1] }, width);
        wet = { widened.left, widened.right };
    }

    for (int c = 0; c < numChannels; ++c)
    {
        const auto i = (size_t) c;
        const auto mixed = wet[i] * wetGain + x[i] * sourceGain * dryGain;

        if (std::abs (mixed) > 1.0e-6f && bypass < 0.99f)
            trace.activity =
                std::max (trace.activity, std::min (8.0f * trace.octavesMoved, 1.0f) * (1.0f - bypass));

        const auto y = outputFilter.process (c, mixed, filter.coefficients, filter.weights, outGain);
        const auto out = bypass == 1.0f ? x[i] : y + (x[i] - y) * bypass;
        channels[c][index] = kelvo::dsp::DelayBuffer::finiteOrZero (out);
    }

    if (++writePosition >= bufferLength)
        writePosition = 0;
}

void DelayProcessor::raisePeaks (const float* const* channels, int numChannels, int numSamples,
                                 int firstPeak) noexcept
{
    if (numSamples <= 0)
        return;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (channels[c], numSamples);
        displayFeed.raisePeak (firstPeak + c, std::max (-range.getStart(), range.getEnd()));
    }
}

void DelayProcessor::publishDisplay (const float* const* channels, int numChannels, int numSamples,
                                     const FilterTrace& trace, bool lockOn) noexcept
{
    raisePeaks (channels, numChannels, numSamples, 2);
    displayFeed.cutoffHz.store (numSamples > 0 ? trace.cutoffHz : valueOf (filterHzParam),
                                std::memory_order_relaxed);
    displayFeed.envelopeActivity.store (trace.activity, std::memory_order_relaxed);
    displayFeed.publishBlock (numSamples, currentLoopLength (lockOn), lockAmountSmoothed.current);

    // About sixty outlines a second, at block granularity.
    snapshotCountdown -= numSamples;
    if (snapshotCountdown <= 0)
    {
        // A mono layout leaves the second channel of the loop line out of the signal; whatever a
        // stereo layout left there before a lock carried it over must not show in the outline.
        displayFeed.writeSnapshot (loopBuffer.getChannel (0),
                                   numChannels > 1 ? loopBuffer.getChannel (1) : nullptr, bufferLength,
                                   writePosition);
        snapshotCountdown = std::max (1, (int) (currentSampleRate / 60.0));
    }
}

void DelayProcessor::updateHostTempo()
{
    auto* head = getPlayHead();
    const auto position =
        head != nullptr ? head->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();

    if (!position.hasValue())
    {
        displayFeed.hostPlaying.store (true, std::memory_order_relaxed);
        return;
    }

    if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
        hostBpm.store (*bpm);

    displayFeed.hostPlaying.store (position->getIsPlaying(), std::memory_order_relaxed);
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
    return new DelayEditor (*this);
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
        copy = presetState.copyFiniteState();
    }

    if (const auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);
}

void DelayProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = kelvo::outsidexml::parseHostState (data, sizeInBytes);

    if (xml == nullptr || !xml->hasTagName (presetState.stateType))
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    // A value JUCE would read as NaN or infinity makes the whole state invalid, as in a preset.
    if (!kelvo::preset::convertValuesToNumbers (tree))
        return;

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
