// The sample loops of a block in which no smoothed value moves (DelayEngine::process).

#include "dsp/DelayEngine.h"

#include "dsp/LineRuns.h"
#include "dsp/LockChunk.h"
#include "dsp/LockLoop.h"
#include "dsp/SignalStages.h"
#include "dsp/StereoRouting.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace kelvo::dsp
{
using namespace lineruns;
using namespace steadychunks;

// The sample loop of a block in which no smoother moves. It runs the same stages in the same
// order as processSample, but on local copies of the state it carries from sample to sample and
// with everything that only changes per block worked out once: the compiler can then keep the
// loop's values in registers instead of reloading them after every store to a buffer.
// Most steady blocks need neither the lock section nor the filter envelope; each combination gets
// a loop of its own so that the common ones carry nothing they do not use.
template <int numChannels>
void DelayEngine::processSteadyBlock (float* const* channels, int numSamples, const BlockSettings& block,
                                      FilterTrace& trace) noexcept
{
    const auto plainLines = block.lockIdle && linesInStep;
    const auto envelope = smoothed.filterEnv.target != 0.0f;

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
void DelayEngine::processSteadySamples (float* const* channels, int numSamples, const BlockSettings& block,
                                        FilterTrace& trace) noexcept
{
    constexpr auto stereo = numChannels == 2;
    using Frame = std::array<float, 2>;

    const auto duck = smoothed.duck.target;
    const auto sourceGain = smoothed.sourceGain.target;
    const auto outGain = smoothed.outGain.target;
    const auto delayLength = smoothed.delaySamples.target;
    const auto loopTarget = smoothed.loopSamples.target;
    const auto feedback = smoothed.feedback.target;
    const auto dryGain = smoothed.dryGain.target;
    const auto wetGain = smoothed.wetGain.target;
    const auto lock = smoothed.lockAmount.target;
    const auto bypass = smoothed.bypass.target;
    const auto pingPong = smoothed.pingPong.target;
    const auto width = smoothed.width.target;
    const auto loopCrossing = loopCrossingFor (pingPong, lock, lockState.pingPongAtLock);

    LockStep lockStep;
    lockStep.saturation = smoothed.lockSat.target;
    lockStep.ringDepth = smoothed.ringOn.target * lock;
    const auto ringStep = lock::ringPhaseStep (smoothed.ringHz.target, currentSampleRate);

    const auto sampleRate = block.sampleRate;
    const auto baseHz = smoothed.filterHz.target;
    const auto octaves = smoothed.filterEnv.target;
    const auto resonance = smoothed.filterRes.target;
    const auto base = cutoffBase (baseHz, sampleRate);
    const auto damping = SvfCoefficients::dampingFor (resonance);
    const ResponseWeights weights{ smoothed.highPassWeight.target, smoothed.lowPassWeight.target,
                                   smoothed.notchWeight.target };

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
    auto coefficients = coefficientCache.coefficients;
    auto coefficientHz = coefficientCache.cutoffHz;
    auto coefficientQ = coefficientCache.resonance;
    auto growLimit = lockState.growLimit;
    auto phase = lockState.ringPhase;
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
            coefficients = SvfCoefficients::make (cutoffHz, sampleRate, resonance);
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
            key = KeyFollower::keyOf (sidechainLeft[i], sidechainRight[i]);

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
        const auto now = ringTurns ? lock::advanceRingPhaseBy (phase, ringStep) : phase;

        if (ringUsed)
            ringPhaseNow = (float) now;
    };

    // Where neither the key levels nor the ring phases are used, nothing needs them a chunk
    // ahead, and each chunk's filter loop follows the chunk's own samples.
    constexpr auto followAhead = keyLevelsUsed;
    assert (followAhead || !ringUsed);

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
            lock::ringSineRun (ringPhaseRuns[(size_t) run].data(), ringSines.data(), chunk);

        // Two plain loops over the chunk, the cutoffs and then their coefficients, which the
        // compiler works through several samples at a time.
        if constexpr (envelope)
        {
            for (int j = 0; j < chunk; ++j)
                cutoffs[(size_t) j] = envelopedCutoffHz (baseHz, octaves, keyLevels[(size_t) j], sampleRate);

            for (int j = 0; j < chunk; ++j)
            {
                const auto k = SvfCoefficients::withDamping (cutoffs[(size_t) j], sampleRate, damping);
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
                    lock::limitGrowth (loopTarget, growLimit, length);
        }

        lockChunk.oneLoopLength = lockedRuns;

        for (int j = 0; !mirroredRuns && !lockedRuns && j < chunk; ++j)
        {
            const auto i = chunkStart + j;

            Frame x{};
            for (int c = 0; c < numChannels; ++c)
                x[(size_t) c] = in[c][i];

            const auto loopLength = lockOn ? lock::limitGrowth (loopTarget, growLimit, length) : loopTarget;

            // Every write into the lines is cleaned (here, in processSample and in the re-timing),
            // so their samples are finite and the taps need no check of their own.
            Frame d{}, l{};
            for (int c = 0; c < numChannels; ++c)
                d[(size_t) c] = DelayBuffer::readFinite (delayLine[c], position, delayLength, length);

            if (linesEqual)
                l = d;
            else
                for (int c = 0; c < numChannels; ++c)
                    l[(size_t) c] = DelayBuffer::readFinite (loopLine[c], position, loopLength, length);

            Frame feed{ sourceGain * x[0], sourceGain * x[1] };
            Frame dc = d, lc = l;

            if constexpr (stereo)
            {
                const auto routed = pingPongFeed ({ feed[0], feed[1] }, pingPong);
                feed = { routed.left, routed.right };

                const auto crossedDelay = crossTaps ({ d[0], d[1] }, pingPong);
                const auto crossedLoop = crossTaps ({ l[0], l[1] }, loopCrossing);
                dc = { crossedDelay.left, crossedDelay.right };
                lc = { crossedLoop.left, crossedLoop.right };
            }

            for (int c = 0; c < numChannels; ++c)
            {
                const auto k = (size_t) c;
                const auto written = delayLineWrite (feed[k], dc[k], feedback);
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
                        lock::loopWrite (feed[k], lc[k], feedback, lock, lockStep.saturation);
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
                const auto widened = applyWidth ({ wet[0], wet[1] }, width);
                wet = { widened.left, widened.right };
            }

            for (int c = 0; c < numChannels; ++c)
                wetRun[(size_t) c][(size_t) j] = wet[(size_t) c];
        }

        // Locked runs have written the loop line already.
        if (loopWritesLater && !lockedRuns)
            writeLoopChunk<numChannels> (lockChunk, loopLine, length, chunkPosition, chunk, feedback, lock,
                                         lockStep.saturation);

        if (!lockIdle)
            mixLockChunk<numChannels> (lockChunk, loopEcho, loopEchoOn (block, stereo), block.jitterOn,
                                       keyLevels.data(), ringSines.data(), chunk, duck, lock,
                                       lockStep.ringDepth, width, wetRun);

        // What follows the lines runs over the whole chunk: the mix and the output stage are the
        // same arithmetic on every sample, which the compiler can do four samples at a time, and
        // the filter keeps its coefficients in registers, the channels' recursions side by side.
        for (int c = 0; !mirroredRuns && c < numChannels; ++c)
        {
            const auto* x = in[c] + chunkStart;
            auto& mixed = mixedRun[(size_t) c];

            for (int j = 0; j < chunk; ++j)
                mixed[(size_t) j] =
                    dryWetMix (wetRun[(size_t) c][(size_t) j], wetGain, x[j] * sourceGain, dryGain);
        }

        const auto coefficientsAt = [&] (size_t j) noexcept
        {
            return envelope ? SvfCoefficients{ damping, a1Run[envelope ? j : 0], a2Run[envelope ? j : 0],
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
                    if (keyLevels[jj] == 0.0f || !isAudible (mixedRun[(size_t) c][jj]))
                        continue;

                    const auto hz = cutoffs[jj];

                    if (hz != movedHz)
                    {
                        moved = octavesMovedFrom (base, hz);
                        movedHz = hz;
                    }

                    activity = raisedActivity (activity, moved, bypass);
                }
            }
        }

        // The filter's recursion is a chain from sample to sample; the responses blended from its
        // taps are not, and follow over the whole chunk in a plain loop.
        const auto startingFilter = filterState;
        // A stereo chunk's two recursions go side by side, in one register where there is one.
        StereoSvfRecursion stereoFilter (filterState);

        const auto filterSample = [&] (int j) noexcept
        {
            const auto jj = (size_t) j;
            const auto sampleCoefficients = coefficientsAt (jj);

            if constexpr (stereo)
            {
                OutputFilter::Taps left, right;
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
                y[jj] = OutputFilter::respond (mixed[jj], { bandRun[(size_t) c][jj], lowRun[(size_t) c][jj] },
                                               responseDamping, weights, outGain);
                unfinished += isFiniteValue (y[jj]) ? 0 : 1;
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
                    out[j] = finiteOrZero (bypassCrossfade (y[(size_t) j], out[j], bypass));
            }
        }
    }

    keyFollower = follower;
    outputFilter = filterState;
    coefficientCache.coefficients = coefficients;
    coefficientCache.cutoffHz = coefficientHz;
    coefficientCache.resonance = coefficientQ;
    lockState.growLimit = growLimit;
    lockState.ringPhase = phase;
    writePosition = position;
    trace.activity = activity;
    trace.cutoffHz = cutoffHz;
}

template void DelayEngine::processSteadyBlock<1> (float* const*, int, const BlockSettings&,
                                                  FilterTrace&) noexcept;
template void DelayEngine::processSteadyBlock<2> (float* const*, int, const BlockSettings&,
                                                  FilterTrace&) noexcept;
} // namespace kelvo::dsp
