/*
 * Runs a one- or two-channel delay whose second line can be locked into a held loop; both lines
 * share one write index. prepare() sets the line length and clears, keeps or re-times the stored
 * audio, so it must come before the rest. setTargets() turns settings into smoother targets, and
 * process() applies the input gain, takes peaks and then works sample by sample. Each sample
 * advances the smoothers, reads both lines, routes the taps and writes them back, then mixes wet
 * with dry, filters and crossfades to the bypassed signal. Smoothers, key follower, echo and ring
 * phase carry over between blocks.
 */
#include "dsp/DelayEngine.h"

#include "dsp/Inlining.h"
#include "dsp/LineRetiming.h"
#include "dsp/LockLoop.h"
#include "dsp/SignalStages.h"
#include "dsp/Sse2.h"
#include "dsp/StereoRouting.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <span>
#include <vector>

namespace kelvo::dsp
{
namespace
{
    constexpr float halfPi = 1.5707963f;

    // Equal-power law: both paths at -3 dB in the middle.
    float dryGainFor (float mix)
    {
        // With wetGainFor() the squares add up to 1: a mix of 0.25 gives about 0.924 dry and 0.383
        // wet, and 0.854 + 0.146 = 1.
        return std::cos (mix * halfPi);
    }

    float wetGainFor (float mix)
    {
        return std::sin (mix * halfPi);
    }

    float outputGainFor (float decibels)
    {
        // -100 dB and below is a true zero, not a tiny gain. Above it, -6 dB gives 10^-0.3, about
        // 0.501.
        return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
    }

    // The ring modulator is off at 0.5 Hz and below, so its default of 0 Hz means no modulation.
    float ringSwitchFor (float ringHz)
    {
        return ringHz > 0.5f ? 1.0f : 0.0f;
    }

    // The type becomes three weights, one of them 1, so that controlTargets() can smooth a change
    // of type as a blend between responses. A type outside 0 to 2 gives three zeros.
    ResponseWeights responseWeightsFor (int filterType)
    {
        return { filterType == 0 ? 1.0f : 0.0f, filterType == 1 ? 1.0f : 0.0f,
                 filterType == 2 ? 1.0f : 0.0f };
    }

    // The peak magnitude of a run of finite samples: the larger of its negated lowest and its highest
    // value, the same to the bit however the run is split up.
    float peakOf (const float* samples, int numSamples) noexcept
    {
        // An empty run must leave here, since the extremes are seeded from samples[0].
        if (numSamples <= 0)
            return 0.0f;

        auto low = samples[0], high = samples[0];
        int i = 0;
#if KELVO_DSP_SSE2
        // Four running extremes side by side: one comparison after another would wait on each other.
        if (numSamples >= 4)
        {
            auto lows = _mm_loadu_ps (samples), highs = lows;

            // Whole groups of four only: with 10 samples the seed takes 0 to 3, one pass takes 4
            // to 7, and i = 8 is left for the scalar loop below.
            for (i = 4; i + 4 <= numSamples; i += 4)
            {
                const auto x = _mm_loadu_ps (samples + i);
                lows = _mm_min_ps (lows, x);
                highs = _mm_max_ps (highs, x);
            }

            alignas (16) std::array<float, 4> l, h;
            _mm_store_ps (l.data(), lows);
            _mm_store_ps (h.data(), highs);
            low = std::min ({ l[0], l[1], l[2], l[3] });
            high = std::max ({ h[0], h[1], h[2], h[3] });
        }
#endif
        // Finishes the samples left over from the groups of four, or takes the whole run when it
        // is shorter than four or SSE2 is not in use.
        for (; i < numSamples; ++i)
        {
            low = std::min (low, samples[i]);
            high = std::max (high, samples[i]);
        }

        // For 0.2, -0.7 and 0.5 the extremes are -0.7 and 0.5, so the peak is 0.7.
        return std::max (-low, high);
    }
} // namespace

// What happens to the stored audio depends on the lock: unlocked, both lines are cleared; locked
// at a new rate, they are resampled; locked at the same rate, they and the write position stay, so
// a held loop survives a repeated prepare().
void DelayEngine::prepare (double sampleRate, const DelaySettings& newSettings)
{
    settings = newSettings;
    const auto lockOn = settings.lockOn;
    inputGainRamp.prepare (sampleRate, settings.inGainDb, settings.bypassed);

    const auto oldLength = bufferLength;
    // Leaves out the two guard samples. The floor of 1 keeps the clamps below valid (low bound not
    // above high) while no line length has been set yet.
    const auto longestKept = std::max (1, oldLength - 2);
    // Both lengths have to be measured here, while the smoothers still hold the values the stored
    // audio was written with; they are reset and jumped further down.
    const auto loopNow = std::clamp ((int) std::round (currentLoopLength (lockOn)), 1, longestKept);
    const auto delayNow = std::clamp ((int) std::round (smoothed.delaySamples.current), 1, longestKept);
    const auto rateChanged = sampleRate != currentSampleRate && oldLength > 2;
    const auto newLength = usedDelayLength (sampleRate);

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
        // The two lines were resampled from separately measured tails, so they can no longer be
        // taken as holding the same samples.
        linesInStep = false;
    }

    currentSampleRate = sampleRate;
    bufferLength = newLength;
    // Keeps the index inside the line whichever branch ran above.
    writePosition %= newLength;

    smoothed.reset (sampleRate);
    loopEcho.prepare (sampleRate, lockOn);

    keyFollower.reset();
    outputFilter.reset();
    // Makes the next nextFilterStep() rebuild the coefficients. The cache compares cutoff and
    // resonance but not the sample rate, so coefficients of the old rate could otherwise be
    // reused.
    coefficientCache.cutoffHz = -1.0f;
    lockState.ringPhase = 0.0;

    jumpSmoothersToSettings();
    // Runs after bufferLength has its new value, because the lengths are clamped against it.
    prepareLengths (sampleRate, rateChanged, oldLength, loopNow);
}

void DelayEngine::reset() noexcept
{
    loopBuffer.clear();
    delayBuffer.clear();
    writePosition = 0;
    linesInStep = true;
    // Clearing both wasOn and the setting makes a lock that is still requested count as a fresh
    // onset in the next setTargets(), which then starts a loop from the emptied line.
    lockState.wasOn = false;
    settings.lockOn = false;
    smoothed.lockAmount.jumpTo (0.0f);
    loopSamplesAtDelay();
    loopEcho.reset();
    keyFollower.reset();
    outputFilter.reset();
    coefficientCache.cutoffHz = -1.0f;
    lockState.ringPhase = 0.0;
}

void DelayEngine::loopSamplesAtDelay() noexcept
{
    // Copies the whole smoother, with its target, step and countdown, so a glide under way
    // continues identically in both and linesStayInStep() still finds them equal.
    smoothed.loopSamples = smoothed.delaySamples;
    lockState.growLimit = smoothed.loopSamples.current;
}

// Every smoothed value but the lengths and the lock amount, which the lock's onset and the
// preparation set themselves, with its target for the settings.
std::array<DelayEngine::ControlTarget, DelayEngine::numControlTargets> DelayEngine::controlTargets() noexcept
{
    const auto& s = settings;
    const auto weights = responseWeightsFor (s.filterType);
    auto& m = smoothed;
    return { {
        { &m.feedback, s.feedback },
        { &m.dryGain, dryGainFor (s.mix) },
        { &m.wetGain, wetGainFor (s.mix) },
        { &m.lockSat, s.lockSaturation },
        { &m.ringHz, s.ringHz },
        { &m.ringOn, ringSwitchFor (s.ringHz) },
        { &m.bypass, s.bypassed ? 1.0f : 0.0f },
        { &m.pingPong, s.pingPongOn ? 1.0f : 0.0f },
        { &m.width, s.width },
        { &m.duck, s.duckDepth },
        { &m.sourceGain, s.sourceMuted ? 0.0f : 1.0f },
        { &m.outGain, outputGainFor (s.outGainDb) },
        { &m.filterEnv, s.envelopeOctaves },
        { &m.filterHz, s.filterHz },
        { &m.filterRes, s.filterResonance },
        { &m.highPassWeight, weights.highPass },
        { &m.lowPassWeight, weights.lowPass },
        { &m.notchWeight, weights.notch },
    } };
}

void DelayEngine::jumpSmoothersToSettings()
{
    for (auto [smoother, value] : controlTargets())
        smoother->jumpTo (value);

    smoothed.lockAmount.jumpTo (settings.lockOn ? 1.0f : 0.0f);
    // Without this, the first setTargets() after preparing with the lock on would see an onset and
    // replace the loop length that prepareLengths() chose by the delay length.
    lockState.wasOn = settings.lockOn;
}

void DelayEngine::prepareLengths (double sampleRate, bool rateChanged, int oldLength, int measuredLoop)
{
    const auto lockOn = settings.lockOn;
    auto delay = delayLengthFor (settings.delayMs, sampleRate);

    // A whole-sample length lands exactly on stored samples, so the tap is read with a fraction of
    // 0: 24014.4 becomes 24014.
    if (lockOn)
        delay = std::round (delay);

    smoothed.delaySamples.jumpTo (delay);

    // The loop length has three sources: the delay length when unlocked or on first use, the
    // settings in milliseconds after a locked rate change, and the length measured in prepare()
    // when locked at an unchanged rate.
    auto loop = delay;

    if (lockOn && rateChanged)
        loop = lockedLoopLengthFor (sampleRate);
    else if (lockOn && oldLength > 2)
        loop = (float) measuredLoop;

    loop = loop < 1.0f ? 1.0f : std::min ((float) (bufferLength - 2), loop);
    smoothed.loopSamples.jumpTo (loop);

    // A loop locked at an unchanged rate keeps its growth limit, because the line still holds the
    // same material. In the other cases the limit starts again at the chosen length.
    if (rateChanged || oldLength < 3 || !lockOn)
        lockState.growLimit = loop;
}

// A locked loop keeps its length in milliseconds at a new rate: the newest loop length of the
// loop line and the newest delay length of the free-running line are resampled to the new rate
// and placed just behind a write position of 0.
void DelayEngine::retimeLockedLines (double sampleRate, int oldLength, int newLength, int measuredLoop,
                                     int measuredDelay)
{
    // Converts milliseconds to a whole sample count that fits the new line: 250 ms is 11025
    // samples at 44.1 kHz and 12000 at 48 kHz.
    const auto newCount = [newLength] (double ms, double rate)
    { return std::clamp ((int) std::round (ms * rate / 1000.0), 1, newLength - 2); };
    const auto delayMs = settings.delayMs;
    const auto newLoop = newCount (lock::lockedLoopMs (delayMs, settings.lockTimeOffsetPercent), sampleRate);
    const auto newDelay = newCount (delayMs, sampleRate);

    // The only allocation after construction, and only here: the scratch copy of a re-timing.
    std::vector<float> scratch;
    // Reserved for the longer of the two tails, as the same scratch serves both lines and both
    // channels.
    scratch.reserve ((size_t) std::max (measuredLoop, measuredDelay));

    for (int c = 0; c < DelayBuffer::numChannels; ++c)
    {
        // The spans cover the full capacity and not the old length, since a higher rate needs more
        // samples than the old line used.
        const std::span loopLine (loopBuffer.getChannel (c), (size_t) DelayBuffer::capacity);
        const std::span delayLine (delayBuffer.getChannel (c), (size_t) DelayBuffer::capacity);
        retimeLineTail (loopLine, oldLength, writePosition, measuredLoop, newLength, newLoop, scratch);
        retimeLineTail (delayLine, oldLength, writePosition, measuredDelay, newLength, newDelay, scratch);
    }

    // Moves only after the loop: each call above still needs the old write position to find the
    // newest samples.
    writePosition = 0;
}

BlockReport DelayEngine::process (float* const* channels, int numChannels, int numSamples,
                                  KeyInput key) noexcept
{
    return run (Path::fastest, channels, numChannels, numSamples, key);
}

// Takes the same route as process() but advances the smoothers for every sample even when none is
// moving, which gives a result to compare the faster path with.
BlockReport DelayEngine::processReference (float* const* channels, int numChannels, int numSamples,
                                           KeyInput key) noexcept
{
    return run (Path::reference, channels, numChannels, numSamples, key);
}

BlockReport DelayEngine::run (Path path, float* const* channels, int numChannels, int numSamples,
                              KeyInput key) noexcept
{
    // Channels beyond the second are left untouched, by the input gain as well.
    numChannels = std::clamp (numChannels, 0, 2);
    // Comes before the peaks: they are meant to include the input gain, and peakOf() relies on
    // finite samples.
    applyInputGain (channels, numChannels, numSamples);

    BlockReport report;
    for (int c = 0; c < numChannels; ++c)
        report.inputPeaks[(size_t) c] = peakOf (channels[c], numSamples);

    auto block = beginBlock (numChannels, key);
    keyFollower.sanitise();

    // Starts at the set cutoff held below half the sample rate, at most 23520 Hz at 48 kHz, and is
    // overwritten as samples are filtered.
    FilterTrace trace{ std::min (settings.filterHz, 0.49f * block.sampleRate) };

    // Most blocks ramp nothing; they read the targets directly, which is what advancing a
    // smoother that has arrived returns anyway.
    const auto steady = path == Path::fastest && !smoothed.anyMoving();
    // True only when the lock amount rests at 0 and the echo has neither fade nor content left.
    // Testing lockOn alone would cut off the fade-out and the echo tail after unlocking.
    block.lockIdle = !smoothed.anyMoving() && !block.lockOn && smoothed.lockAmount.target == 0.0f &&
                     loopEcho.fade == 0.0 && loopEcho.filled == 0;

    // Once lost, the match is not regained by equal lengths, because the lines may hold different
    // audio by then. Clearing both, as reset() and an unlocked prepare() do, sets it again.
    linesInStep = linesInStep && linesStayInStep (block.lockOn);

    if (numChannels == 2)
        steady ? processSteadyBlock<2> (channels, numSamples, block, trace)
               : processSamples<2> (channels, numSamples, block, trace);
    else if (numChannels == 1)
        steady ? processSteadyBlock<1> (channels, numSamples, block, trace)
               : processSamples<1> (channels, numSamples, block, trace);

    // An empty block filters nothing, so the plain setting is reported in place of a traced
    // cutoff.
    report.cutoffHz = numSamples > 0 ? trace.cutoffHz : settings.filterHz;
    report.envelopeActivity = trace.activity;
    return report;
}

void DelayEngine::applyInputGain (float* const* channels, int numChannels, int numSamples) noexcept
{
    inputGainRamp.process (channels, numChannels, numSamples, settings.inGainDb, settings.bypassed);

    // Cleaning follows the gain so that a product that overflowed to infinity is caught along with
    // bad input.
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            channels[c][i] = finiteOrZero (channels[c][i]);
}

void DelayEngine::setTargets (const DelaySettings& newSettings) noexcept
{
    settings = newSettings;
    smoothed.lockAmount.setTarget (settings.lockOn ? 1.0f : 0.0f);

    // Only the change from off to on counts as an onset, so wasOn must be updated after this test.
    // The jumps also have to precede setLengthTargets(), which then lets both lengths move from
    // the onset length towards their targets.
    if (settings.lockOn && !lockState.wasOn)
    {
        // The loop starts as exactly one whole-sample delay of what the line holds.
        const auto onsetLength = std::round (smoothed.delaySamples.current);
        smoothed.delaySamples.jumpTo (onsetLength);
        smoothed.loopSamples.jumpTo (onsetLength);
        lockState.growLimit = onsetLength;
        lockState.pingPongAtLock = settings.pingPongOn;
    }

    lockState.wasOn = settings.lockOn;

    for (auto [smoother, value] : controlTargets())
        smoother->setTarget (value);

    keyFollower.setTimes (settings.keyAttackMs, settings.keyReleaseMs, currentSampleRate);
    setLengthTargets();
}

DelayEngine::BlockSettings DelayEngine::beginBlock (int numChannels, KeyInput key) const noexcept
{
    BlockSettings block;
    block.numChannels = numChannels;
    block.sampleRate = (float) currentSampleRate;
    block.lockOn = settings.lockOn;
    block.pingPongOn = settings.pingPongOn;
    block.jitterOn = settings.jitterOn;
    block.externalKey = settings.externalKey;

    // With the external key on but no left pointer, sidechainLeft stays null and keyAt() returns
    // 0. A missing right side is replaced by the left, so keyAt() needs to check just one pointer.
    if (block.externalKey && key.left != nullptr)
    {
        block.sidechainLeft = key.left;
        block.sidechainRight = key.right != nullptr ? key.right : key.left;
    }

    return block;
}

void DelayEngine::setLengthTargets() noexcept
{
    const auto lockOn = settings.lockOn;
    const auto delay = delayLengthFor (settings.delayMs, currentSampleRate);
    smoothed.delaySamples.setTarget (lockOn ? std::round (delay) : delay);
    // Unlocked, both lengths get the same target, so after a release the loop glides back to the
    // delay length. Locked, the loop also follows the time offset.
    smoothed.loopSamples.setTarget (lockOn ? lockedLoopLengthFor (currentSampleRate) : delay);
}

float DelayEngine::delayLengthFor (float milliseconds, double sampleRate) const noexcept
{
    const auto samples = (float) (milliseconds * sampleRate / 1000.0);
    // Length 0 would hit the write position, which at reading time still holds the oldest sample,
    // hence the minimum of 1. At the top, 4000 ms at 192 kHz is 768000, exactly two below the
    // buffer's capacity.
    return samples < 1.0f ? 1.0f : std::min ((float) (bufferLength - 2), samples);
}

float DelayEngine::lockedLoopLengthFor (double sampleRate) const noexcept
{
    const auto ms = lock::lockedLoopMs (settings.delayMs, settings.lockTimeOffsetPercent);
    return lock::lockedLoopSamples (ms, sampleRate, bufferLength);
}

// Advances the loop smoother, so it may be called once per sample; currentLoopLength() looks at
// the length without moving it.
float DelayEngine::nextLoopLength (bool lockOn) noexcept
{
    const auto length = smoothed.loopSamples.next();

    return lockOn ? lock::limitGrowth (length, lockState.growLimit, bufferLength) : length;
}

float DelayEngine::currentLoopLength (bool lockOn) const noexcept
{
    return lockOn ? std::min (lockState.growLimit, smoothed.loopSamples.current)
                  : smoothed.loopSamples.current;
}

bool DelayEngine::linesStayInStep (bool lockOn) const noexcept
{
    const auto& d = smoothed.delaySamples;
    const auto& l = smoothed.loopSamples;
    // Equal current values are not enough, as two glides may just be crossing. The steps matter
    // only while a countdown runs; afterwards they can be leftovers of earlier, different glides.
    const auto sameLength = d.current == l.current && d.target == l.target && d.countdown == l.countdown &&
                            (d.countdown <= 0 || d.step == l.step);
    return !lockOn && sameLength && smoothed.lockAmount.current == 0.0f &&
           smoothed.lockAmount.target == 0.0f && !smoothed.lockAmount.isSmoothing();
}

float DelayEngine::keyAt (const BlockSettings& block, const std::array<float, 2>& input,
                          int index) const noexcept
{
    // In mono the second input is an unused 0, so the first stands in for both sides.
    if (!block.externalKey)
        return KeyFollower::keyOf (input[0], block.numChannels > 1 ? input[1] : input[0]);

    // A selected but absent sidechain counts as silence and does not fall back to the input.
    if (block.sidechainLeft == nullptr)
        return 0.0f;

    return KeyFollower::keyOf (block.sidechainLeft[index], block.sidechainRight[index]);
}

DelayEngine::FilterStep DelayEngine::nextFilterStep (float keyLevel, float sampleRate,
                                                     FilterTrace& trace) noexcept
{
    const auto base = smoothed.filterHz.next();
    const auto octaves = smoothed.filterEnv.next();
    const auto cutoff = envelopedCutoff (base, octaves, keyLevel, sampleRate);
    const auto resonance = smoothed.filterRes.next();

    // Coefficients are rebuilt only when cutoff or resonance differs from the previous sample, so
    // a resting filter costs two comparisons.
    if (cutoff.hz != coefficientCache.cutoffHz || resonance != coefficientCache.resonance)
    {
        coefficientCache.coefficients = SvfCoefficients::make (cutoff.hz, sampleRate, resonance);
        coefficientCache.cutoffHz = cutoff.hz;
        coefficientCache.resonance = resonance;
    }

    trace.cutoffHz = cutoff.hz;
    trace.octavesMoved = cutoff.octavesMoved;
    return { coefficientCache.coefficients,
             { smoothed.highPassWeight.next(), smoothed.lowPassWeight.next(), smoothed.notchWeight.next() } };
}

DelayEngine::LockStep DelayEngine::nextLockStep (float lockAmount) noexcept
{
    LockStep step;
    step.saturation = smoothed.lockSat.next();
    const auto ringHz = smoothed.ringHz.next();
    // The lock amount scales the depth, so the modulation fades in and out with the lock: half a
    // lock with the ring fully on gives a depth of 0.5.
    step.ringDepth = smoothed.ringOn.next() * lockAmount;

    // The phase advances even at depth 0, so modulation that fades in joins a running oscillator.
    const auto phase = lock::advanceRingPhase (lockState.ringPhase, ringHz, currentSampleRate);
    // Without modulation the sine would be multiplied by 0; most samples skip it. The phase is
    // kept in double so that it never drifts; its sine is only needed at float precision.
    if (step.ringDepth != 0.0f)
        step.ringSine = lock::ringSine ((float) phase);

    return step;
}

// The ring modulator comes first and feeds the echo, so repeats carry the modulation too. Mono
// sends its one signal into both sides of the echo and folds the two results into one.
template <int numChannels>
std::array<float, 2> DelayEngine::lockOutput (const std::array<float, 2>& loopTap, float loopLength,
                                              float lockAmount, const LockStep& step,
                                              const BlockSettings& block) noexcept
{
    constexpr auto stereo = numChannels == 2;
    std::array<float, 2> out{};

    for (size_t c = 0; c < (size_t) numChannels; ++c)
        out[c] = lock::ringModulate (loopTap[c], step.ringSine, step.ringDepth);

    const auto echo = loopEcho.process (out[0], stereo ? out[1] : out[0], loopLength,
                                        loopEchoOn (block, stereo), block.jitterOn);

    if constexpr (stereo)
    {
        lock::addEcho (out[0], echo.left, lockAmount);
        lock::addEcho (out[1], echo.right, lockAmount);
    }
    else
    {
        lock::addEcho (out[0], lock::monoEcho (echo.left, echo.right), lockAmount);
    }

    return out;
}

template <int numChannels>
void DelayEngine::processSamples (float* const* channels, int numSamples, const BlockSettings& block,
                                  FilterTrace& trace) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        processSample<numChannels> (channels, i, block, trace);
}

// Every smoother has to advance exactly once per sample, also when its value goes unused, or it
// would fall behind the others. Both lines are read before they are written at the same index.
template <int numChannels>
KELVO_ALWAYS_INLINE void DelayEngine::processSample (float* const* channels, int index,
                                                     const BlockSettings& block, FilterTrace& trace) noexcept
{
    constexpr auto stereo = numChannels == 2;
    using Frame = std::array<float, 2>;

    Frame x{};
    for (int c = 0; c < numChannels; ++c)
        x[(size_t) c] = channels[c][index];

    const auto keyLevel = keyFollower.process (keyAt (block, x, index));

    const auto duck = smoothed.duck.next();
    const auto sourceGain = smoothed.sourceGain.next();
    const auto outGain = smoothed.outGain.next();
    const auto delayLength = smoothed.delaySamples.next();
    const auto loopLength = nextLoopLength (block.lockOn);
    const auto feedback = smoothed.feedback.next();
    const auto dryGain = smoothed.dryGain.next();
    const auto wetGain = smoothed.wetGain.next();
    const auto lock = smoothed.lockAmount.next();
    const auto lockStep = nextLockStep (lock);
    const auto bypass = smoothed.bypass.next();

    const auto filter = nextFilterStep (keyLevel, block.sampleRate, trace);
    const auto pingPong = smoothed.pingPong.next();
    const auto width = smoothed.width.next();

    Frame d{}, l{};
    for (int c = 0; c < numChannels; ++c)
    {
        d[(size_t) c] = delayBuffer.read (c, writePosition, delayLength, bufferLength);
        l[(size_t) c] = loopBuffer.read (c, writePosition, loopLength, bufferLength);
    }

    // Muting the source stops new input and the dry path while the lines keep sounding. The bypass
    // crossfade at the end uses x without this gain.
    Frame feed{ sourceGain * x[0], sourceGain * x[1] };
    Frame dc = d, lc = l;

    if constexpr (stereo)
    {
        const auto routed = pingPongFeed ({ feed[0], feed[1] }, pingPong);
        feed = { routed.left, routed.right };

        // A loop captured without ping-pong stops crossing once locked.
        const auto loopCrossing = loopCrossingFor (pingPong, lock, lockState.pingPongAtLock);
        // The free-running line follows the current ping-pong value, while the loop gets its own
        // crossing amount from the state remembered at the onset.
        const auto crossedDelay = crossTaps ({ d[0], d[1] }, pingPong);
        const auto crossedLoop = crossTaps ({ l[0], l[1] }, loopCrossing);
        dc = { crossedDelay.left, crossedDelay.right };
        lc = { crossedLoop.left, crossedLoop.right };
    }

    // The lines store the routed, crossed taps before ring, echo, ducking and width are applied,
    // so none of these build up through the feedback.
    for (int c = 0; c < numChannels; ++c)
    {
        const auto i = (size_t) c;
        delayBuffer.write (c, writePosition, delayLineWrite (feed[i], dc[i], feedback));

        loopBuffer.write (c, writePosition,
                          lock::loopWrite (feed[i], lc[i], feedback, lock, lockStep.saturation));
    }

    // With the lock wholly off and its echo silent, ring depth, echo, ducking and crossfade all
    // multiply by zero and the wet signal is the loop tap itself.
    Frame wet = l;

    if (!block.lockIdle)
    {
        const auto lockOut = lockOutput<numChannels> (l, loopLength, lock, lockStep, block);
        const auto duckGain = lock::duckGain (duck, keyLevel, lock);

        for (int c = 0; c < numChannels; ++c)
            wet[(size_t) c] = lock::wetMix (lockOut[(size_t) c], d[(size_t) c], duckGain, lock);
    }

    // Width is applied before the dry signal joins, so it changes the wet image alone.
    if constexpr (stereo)
    {
        const auto widened = applyWidth ({ wet[0], wet[1] }, width);
        wet = { widened.left, widened.right };
    }

    for (int c = 0; c < numChannels; ++c)
    {
        const auto i = (size_t) c;
        const auto mixed = dryWetMix (wet[i], wetGain, x[i] * sourceGain, dryGain);

        // Only a sample that is audible before the output filter, and not almost fully bypassed,
        // can raise the reported envelope activity.
        if (isAudible (mixed) && bypass < 0.99f)
            trace.activity = raisedActivity (trace.activity, trace.octavesMoved, bypass);

        const auto y = outputFilter.process (c, mixed, filter.coefficients, filter.weights, outGain);
        channels[c][index] = finiteOrZero (bypassCrossfade (y, x[i], bypass));
    }

    // Moves once per frame, after all channels of both lines are written, and wraps at the length
    // in use, not at the capacity.
    if (++writePosition >= bufferLength)
        writePosition = 0;
}
} // namespace kelvo::dsp
