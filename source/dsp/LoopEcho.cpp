#include "dsp/LoopEcho.h"

#include "dsp/FastTanh.h"
#include "dsp/FiniteValues.h"
#include "dsp/Sse2.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvo::dsp
{
namespace
{
    constexpr double twoPi = 2.0 * std::numbers::pi;
    constexpr std::array<double, 2> wobbleHz{ 0.073, 0.091 };
} // namespace

LoopEcho::LoopEcho()
    : buffers{ std::vector<float> (lineLength + 1, 0.0f), std::vector<float> (lineLength + 1, 0.0f) }
{
    setRateSteps();
}

void LoopEcho::setRateSteps() noexcept
{
    for (size_t side = 0; side < 2; ++side)
    {
        steps.lfo[side] = twoPi * wobbleHz[side] / sampleRate;

        for (size_t k = 0; k <= (size_t) wobbleSpan; ++k)
        {
            wobbleTurnCos[side][k] = std::cos ((double) k * steps.lfo[side]);
            wobbleTurnSin[side][k] = std::sin ((double) k * steps.lfo[side]);
        }
    }

    wobbleAnchorsLeft = 0;

    steps.gateSlew = 1.0 / (0.03 * sampleRate);
    steps.fadeOut = 1.0 / (0.2 * sampleRate);
    steps.jitterFadeIn = 1.0 / (3.0 * sampleRate);
    steps.delay = -1.0;
}

inline void LoopEcho::setDelaySteps (double delay) noexcept
{
    if (delay == steps.delay)
        return;

    // Outside jitter mode the echo fades in over twice its delay, between 0.2 s and 2 s.
    steps.delay = delay;
    steps.gatePhase = 1.0 / delay;
    steps.pingPongFadeIn = 1.0 / (sampleRate * std::clamp (2.0 * delay / sampleRate, 0.2, 2.0));
}

void LoopEcho::resyncWobble() noexcept
{
    for (size_t side = 0; side < 2; ++side)
    {
        wobbleSin[side] = std::sin (lfoPhase[side]);
        wobbleCos[side] = std::cos (lfoPhase[side]);
    }
    wobbleOffset = 0;
    wobbleAnchorsLeft = wobbleAnchorsPerResync;
}

// Called when the anchor is due to move (at the start of a sample): a whole span on, or back
// onto lfoPhase, which then holds the phase of the sample about to be worked out.
void LoopEcho::moveWobbleAnchor() noexcept
{
    if (wobbleAnchorsLeft <= 1)
    {
        resyncWobble();
        return;
    }

    for (size_t side = 0; side < 2; ++side)
    {
        const auto s = wobbleSin[side];
        const auto c = wobbleCos[side];
        wobbleSin[side] = s * wobbleTurnCos[side][wobbleSpan] + c * wobbleTurnSin[side][wobbleSpan];
        wobbleCos[side] = c * wobbleTurnCos[side][wobbleSpan] - s * wobbleTurnSin[side][wobbleSpan];
    }
    wobbleOffset = 0;
    --wobbleAnchorsLeft;
}

inline double LoopEcho::wobbleSine (size_t side) const noexcept
{
    const auto k = (size_t) wobbleOffset;
    return wobbleSin[side] * wobbleTurnCos[side][k] + wobbleCos[side] * wobbleTurnSin[side][k];
}

double LoopEcho::lowpassCoefficientFor (double rate) noexcept
{
    return 1.0 - std::exp (-twoPi * 6000.0 / rate);
}

void LoopEcho::reset (bool jitter) noexcept
{
    writeIndex = 0;
    filled = 0;
    lowpass = { 0.0, 0.0 };
    fade = 0.0;
    gatePhase = 0.0;
    gate = 0.5;
    lfoPhase = { 0.0, 1.3 };
    jitterMode = jitter;
    wobbleAnchorsLeft = 0;
}

void LoopEcho::prepare (double newSampleRate, bool lockOn)
{
    const auto rate = std::max (newSampleRate, 1.0);

    if (!lockOn || rate != sampleRate)
        reset();

    sampleRate = rate;
    lowpassCoefficient = lowpassCoefficientFor (rate);
    setRateSteps();
}

inline void LoopEcho::advanceFade (bool fadingIn, double delay) noexcept
{
    setDelaySteps (delay);

    if (fadingIn)
        fade = std::min (1.0, fade + (jitterMode ? steps.jitterFadeIn : steps.pingPongFadeIn));
    else
        fade = std::max (0.0, fade - steps.fadeOut);
}

inline void LoopEcho::advanceGate (double delay) noexcept
{
    const auto target = gatePhase < 1.0 ? 0.0 : 1.0;
    gate += std::clamp (target - gate, -steps.gateSlew, steps.gateSlew);

    setDelaySteps (delay);
    gatePhase += steps.gatePhase;
    if (gatePhase >= 2.0)
        gatePhase -= 2.0;
}

inline double LoopEcho::readLine (int side, double sine, double delay, double depth) noexcept
{
    const auto i = (size_t) side;
    const auto distance = std::clamp (delay + sine * depth, 1.0, longestDelay);

    lfoPhase[i] += steps.lfo[i];
    if (lfoPhase[i] >= twoPi)
        lfoPhase[i] -= twoPi;

    auto position = writeIndex - distance;
    if (position < 0.0)
        position += lineLength;

    // For a whole number of filled samples, filled < ceil (distance) is filled < distance; the
    // ceiling is a library call on the baseline instruction set.
    if ((double) filled < distance)
        return 0.0;

    const auto j = (int32_t) position;
    const auto j1 = j == lineLength - 1 ? 0 : j + 1;
    const auto& line = buffers[(size_t) side];
    const double a = line[(size_t) j];
    const double b = line[(size_t) j1];
    return a + (b - a) * (position - j);
}

double LoopEcho::delayFor (float loopLength, bool jitter) noexcept
{
    return std::clamp (jitter ? loopLength * 0.75 : (double) loopLength, 1.0, longestDelay);
}

double LoopEcho::depthFor (double delay) const noexcept
{
    return std::min (delay * 0.015, sampleRate * (jitterMode ? 0.002 : 0.0007));
}

LoopEcho::Frame LoopEcho::process (float in0, float in1, float loopLength, bool enabled,
                                   bool jitterRequested) noexcept
{
    if (jitterRequested != jitterMode && fade == 0.0)
        reset (jitterRequested);

    const auto fadingIn = enabled && jitterRequested == jitterMode;

    if (!fadingIn && fade == 0.0)
    {
        if (filled != 0)
            reset();
        return {};
    }

    const auto delay = delayFor (loopLength, jitterMode);

    advanceFade (fadingIn, delay);
    advanceGate (delay);

    const auto depth = depthFor (delay);

    if (wobbleAnchorsLeft <= 0 || wobbleOffset == wobbleSpan)
        moveWobbleAnchor();

    const std::array sines{ wobbleSine (0), wobbleSine (1) };
    ++wobbleOffset;

    std::array<double, 2> read{};
    for (int side = 0; side < 2; ++side)
    {
        read[(size_t) side] = readLine (side, sines[(size_t) side], delay, depth);
        auto& lp = lowpass[(size_t) side];
        lp += (read[(size_t) side] - lp) * lowpassCoefficient;

        if (!allFinite (read[(size_t) side], lp))
        {
            reset();
            return {};
        }
    }

    const auto shapedFade = (3.0 - 2.0 * fade) * fade * fade;
    const auto inputGain = 0.18 * shapedFade;
    const auto g = 0.72 * gate;
    const double x0 = finiteOrZero (in0);
    const double x1 = finiteOrZero (in1);

    // The lines hold floats, so the saturation is worked out at float precision.
    buffers[0][(size_t) writeIndex] =
        0.5f * fastTanh ((float) (2.0 * ((1.0 - g) * inputGain * x0 + 0.8 * lowpass[1])));
    buffers[1][(size_t) writeIndex] =
        0.5f * fastTanh ((float) (2.0 * ((0.28 + g) * inputGain * x1 + 0.8 * lowpass[0])));

    if (writeIndex == 0)
        for (auto& line : buffers)
            line[(size_t) lineLength] = line[0];

    writeIndex = writeIndex == lineLength - 1 ? 0 : writeIndex + 1;
    filled = std::min (filled + 1, lineLength);

    return { (float) (0.45 * shapedFade * read[0]), (float) (0.45 * shapedFade * read[1]) };
}

void LoopEcho::process (const float* in0, const float* in1, const float* loopLengths, float* out0,
                        float* out1, int numSamples, bool enabled, bool jitterRequested) noexcept
{
    for (int start = 0; start < numSamples;)
    {
        const auto length = loopLengths[start];
        auto end = start + 1;
        while (end < numSamples && loopLengths[end] == length)
            ++end;

        start += processSpan (in0 + start, in1 + start, out0 + start, out1 + start, end - start, length,
                              enabled, jitterRequested);
    }
}

void LoopEcho::process (const float* in0, const float* in1, float loopLength, float* out0, float* out1,
                        int numSamples, bool enabled, bool jitterRequested) noexcept
{
    processSpan (in0, in1, out0, out1, numSamples, loopLength, enabled, jitterRequested);
}

// Samples with one loop length. Whenever the echo is fading in (or faded in) in the mode asked
// for, it runs a chunk at a time; what is left (fading out, switching mode, falling silent,
// echoes too short for a chunk) goes sample by sample.
int LoopEcho::processSpan (const float* in0, const float* in1, float* out0, float* out1, int numSamples,
                           float loopLength, bool enabled, bool jitterRequested) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        auto chunk = 0;
        auto delay = 0.0, depth = 0.0;

        if (enabled && jitterRequested == jitterMode)
        {
            delay = delayFor (loopLength, jitterMode);
            setDelaySteps (delay);
            depth = depthFor (delay);

            // Every read lies at least delay - depth behind its sample, so a chunk shorter than
            // that never reads what it writes itself.
            const auto reach = (int) (delay - depth) - 2;
            chunk = std::min ({ numSamples - done, chunkLength, reach, lineLength - writeIndex });
        }

        if (chunk > 0)
        {
            done += processChunk (in0 + done, in1 + done, out0 + done, out1 + done, chunk, delay, depth);
        }
        else
        {
            const auto out = process (in0[done], in1[done], loopLength, enabled, jitterRequested);
            out0[done] = out.left;
            out1[done] = out.right;
            ++done;
        }
    }

    return numSamples;
}

// One chunk of the fading-in echo, the same arithmetic as process in the same order per sample,
// laid out as loops over the chunk: the wobble's sines and the reads, which no recursion feeds, as
// plain loops the compiler can run several samples at a time; then everything that runs from
// sample to sample (fade, gate, wobble phases and the low-pass over the reads) in one loop of
// locals; then the writes. Returns the samples done: a non-finite read or low-pass
// ends the chunk there with a reset.
int LoopEcho::processChunk (const float* in0, const float* in1, float* out0, float* out1, int numSamples,
                            double delay, double depth) noexcept
{
    const auto n = (size_t) numSamples;
    ChunkState chunk;
    const auto phaseAtStart = lfoPhase;

    chunkWobble (chunk, wobbleAnchorPhase (n), n);
    readChunk (chunk, n, delay, depth);
    advanceChunkState (chunk, phaseAtStart, n);

    // A non-finite read makes its low-pass non-finite, and a non-finite low-pass stays so (an
    // infinity turns into NaN on the next step): the chunk's last low-passes tell for all of it.
    auto count = n;
    if (!allFinite (chunk.lows[0][n - 1], chunk.lows[1][n - 1]))
        count = firstNonFinite (chunk, n);

    writeChunk (chunk, in0, in1, count);

    for (size_t k = 0; k < count; ++k)
    {
        out0[k] = (float) (0.45 * chunk.shapedFades[k] * chunk.reads[0][k]);
        out1[k] = (float) (0.45 * chunk.shapedFades[k] * chunk.reads[1][k]);
    }

    if (count < n)
    {
        out0[count] = 0.0f;
        out1[count] = 0.0f;
        reset();
        return (int) count + 1;
    }

    lowpass = { chunk.lows[0][n - 1], chunk.lows[1][n - 1] };
    writeIndex += (int32_t) n;
    if (writeIndex == lineLength)
        writeIndex = 0;
    filled = std::min (filled + (int32_t) n, lineLength);
    return (int) n;
}

inline void LoopEcho::stepWobblePhases (std::array<double, 2>& phase) const noexcept
{
    for (size_t side = 0; side < 2; ++side)
    {
        phase[side] += steps.lfo[side];
        if (phase[side] >= twoPi)
            phase[side] -= twoPi;
    }
}

// The wobble's anchor moves on at most once in a chunk, and only when it is put back onto lfoPhase
// there does it need the phase of that sample; otherwise lfoPhase as it stands will do.
std::array<double, 2> LoopEcho::wobbleAnchorPhase (size_t n) const noexcept
{
    static_assert (chunkLength <= wobbleSpan);
    const auto anchorAt =
        wobbleAnchorsLeft <= 0 || wobbleOffset == wobbleSpan ? 0 : (size_t) (wobbleSpan - wobbleOffset);
    auto phase = lfoPhase;

    if (anchorAt < n && wobbleAnchorsLeft <= 1)
        for (size_t k = 0; k < anchorAt; ++k)
            stepWobblePhases (phase);

    return phase;
}

// Fade, gate, wobble phases and the low-pass for every sample of the chunk, from the wobble phases
// at its start, in one loop: the low-pass's recursion is the longest chain of the echo, and the
// others, short ones, keep it company instead of taking a loop of their own. The fade and the gate
// hold still once they have arrived, and most samples find them there.
void LoopEcho::advanceChunkState (ChunkState& chunk, const std::array<double, 2>& phaseAtStart,
                                  size_t n) noexcept
{
    const auto fadeStep = jitterMode ? steps.jitterFadeIn : steps.pingPongFadeIn;
    const auto slew = steps.gateSlew;
    const auto phaseStep = steps.gatePhase;
    const auto coefficient = lowpassCoefficient;
    auto fadeNow = fade;
    auto gateNow = gate;
    auto phase = gatePhase;
    auto lfo = phaseAtStart;
    auto low = lowpass;

    for (size_t k = 0; k < n; ++k)
    {
        if (fadeNow < 1.0)
            fadeNow = std::min (1.0, fadeNow + fadeStep);
        chunk.shapedFades[k] = (3.0 - 2.0 * fadeNow) * fadeNow * fadeNow;

        const auto target = phase < 1.0 ? 0.0 : 1.0;
        if (gateNow != target)
            gateNow += std::clamp (target - gateNow, -slew, slew);
        phase += phaseStep;
        if (phase >= 2.0)
            phase -= 2.0;
        chunk.gates[k] = 0.72 * gateNow;

        stepWobblePhases (lfo);

        for (size_t side = 0; side < 2; ++side)
        {
            low[side] += (chunk.reads[side][k] - low[side]) * coefficient;
            chunk.lows[side][k] = low[side];
        }
    }

    fade = fadeNow;
    gate = gateNow;
    gatePhase = phase;
    lfoPhase = lfo;
}

// The wobble's sines, a span of the phasor's table at a time. anchorPhase is lfoPhase at the sample
// where the anchor moves on, which a resync starts from.
void LoopEcho::chunkWobble (ChunkState& chunk, const std::array<double, 2>& anchorPhase, size_t n) noexcept
{
    for (size_t k = 0; k < n;)
    {
        if (wobbleAnchorsLeft <= 0 || wobbleOffset == wobbleSpan)
        {
            lfoPhase = anchorPhase;
            moveWobbleAnchor();
        }

        const auto offset = (size_t) wobbleOffset;
        const auto count = std::min (n - k, (size_t) wobbleSpan - offset);

        for (size_t side = 0; side < 2; ++side)
        {
            const auto s = wobbleSin[side];
            const auto c = wobbleCos[side];
            const auto* turnCos = wobbleTurnCos[side].data() + offset;
            const auto* turnSin = wobbleTurnSin[side].data() + offset;
            auto* sines = chunk.sines[side].data() + k;

            for (size_t t = 0; t < count; ++t)
                sines[t] = s * turnCos[t] + c * turnSin[t];
        }

        wobbleOffset += (int) count;
        k += count;
    }
}

// The read positions of one side of a chunk. Where the chunk can neither reach the ends of the
// read distances' range nor read behind the start of the line, the clamp and the wrap would
// change nothing, and the loop runs without them.
template <bool mayReachEnds>
void LoopEcho::chunkPositions (const double* sines, size_t n, double delay, double depth, int32_t* indices,
                               double* fractions) const noexcept
{
    for (size_t k = 0; k < n; ++k)
    {
        auto distance = delay + sines[k] * depth;
        // min and max rather than std::clamp, which keeps the loop from running two samples at a time.
        if constexpr (mayReachEnds)
            distance = std::min (std::max (distance, 1.0), longestDelay);

        auto position = (writeIndex + (int32_t) k) - distance;
        if constexpr (mayReachEnds)
            position += position < 0.0 ? (double) lineLength : 0.0;

        const auto j = (int32_t) position;
        indices[k] = j;
        fractions[k] = position - j;
    }
}

// Each read of a chunk interpolated between the two line samples at its index, in double precision.
// The guard sample past the end of each line mirrors its first, so j + 1 needs no wrap. With SSE2,
// two reads at a time, each pair of samples loaded and widened in one go: the same operations on
// the same values, so the same reads to the bit.
void LoopEcho::interpolateReads (const float* line, const int32_t* indices, const double* fractions,
                                 double* reads, size_t n) noexcept
{
    size_t k = 0;
#if KELVO_DSP_SSE2
    const auto pairAt = [line] (int32_t j) noexcept
    { return _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 ((const __m128i*) (line + j)))); };

    for (; k + 2 <= n; k += 2)
    {
        const auto first = pairAt (indices[k]);
        const auto second = pairAt (indices[k + 1]);
        const auto a = _mm_unpacklo_pd (first, second);
        const auto b = _mm_unpackhi_pd (first, second);
        _mm_storeu_pd (reads + k,
                       _mm_add_pd (a, _mm_mul_pd (_mm_sub_pd (b, a), _mm_loadu_pd (fractions + k))));
    }
#endif
    for (; k < n; ++k)
    {
        const double a = line[indices[k]];
        const double b = line[indices[k] + 1];
        reads[k] = a + (b - a) * fractions[k];
    }
}

// The wobbling reads. The positions are worked out for the whole chunk first, then the reads, which
// depend on nothing else of the chunk: both are plain loops.
void LoopEcho::readChunk (ChunkState& chunk, size_t n, double delay, double depth) noexcept
{
    std::array<std::array<int32_t, chunkLength>, 2> indices;
    std::array<std::array<double, chunkLength>, 2> fractions;

    // The wobble's sine may stray past 1 by a rounding, hence the margin on its depth.
    const auto farthest = delay + depth * 1.001;
    const auto mayReachEnds = delay - depth * 1.001 < 1.0 || farthest > longestDelay || writeIndex < farthest;

    for (size_t side = 0; side < 2; ++side)
    {
        if (mayReachEnds)
            chunkPositions<true> (chunk.sines[side].data(), n, delay, depth, indices[side].data(),
                                  fractions[side].data());
        else
            chunkPositions<false> (chunk.sines[side].data(), n, delay, depth, indices[side].data(),
                                   fractions[side].data());
    }

    for (size_t side = 0; side < 2; ++side)
        interpolateReads (buffers[side].data(), indices[side].data(), fractions[side].data(),
                          chunk.reads[side].data(), n);

    // Nothing is unfilled once the lines hold more than the longest read distance: they have been
    // written beyond it.
    if ((double) filled >= farthest + 1.0)
        return;

    for (size_t side = 0; side < 2; ++side)
    {
        for (size_t k = 0; k < n; ++k)
        {
            const auto distance = std::clamp (delay + chunk.sines[side][k] * depth, 1.0, longestDelay);
            if ((double) std::min (filled + (int32_t) k, lineLength) < distance)
                chunk.reads[side][k] = 0.0;
        }
    }
}

size_t LoopEcho::firstNonFinite (const ChunkState& chunk, size_t n) noexcept
{
    for (size_t k = 0; k < n; ++k)
        if (!allFinite (chunk.reads[0][k], chunk.lows[0][k]) ||
            !allFinite (chunk.reads[1][k], chunk.lows[1][k]))
            return k;
    return n;
}

// The saturating writes, crossing the feedback between the sides: the inputs cleaned, the
// saturation's arguments at double precision, then its two halves.
void LoopEcho::writeChunk (const ChunkState& chunk, const float* in0, const float* in1, size_t count) noexcept
{
    std::array<std::array<float, chunkLength>, 2> inputs, driven;

    for (size_t k = 0; k < count; ++k)
    {
        inputs[0][k] = finiteOrZero (in0[k]);
        inputs[1][k] = finiteOrZero (in1[k]);
    }

    for (size_t k = 0; k < count; ++k)
    {
        const auto inputGain = 0.18 * chunk.shapedFades[k];
        const double x0 = inputs[0][k];
        const double x1 = inputs[1][k];
        const auto g = chunk.gates[k];
        driven[0][k] = (float) (2.0 * ((1.0 - g) * inputGain * x0 + 0.8 * chunk.lows[1][k]));
        driven[1][k] = (float) (2.0 * ((0.28 + g) * inputGain * x1 + 0.8 * chunk.lows[0][k]));
    }

    for (auto& side : driven)
        fastTanhArguments (side.data(), count);

    for (size_t side = 0; side < 2; ++side)
    {
        auto& line = buffers[side];
        auto* written = line.data() + writeIndex;
        for (size_t k = 0; k < count; ++k)
            written[k] = 0.5f * fastTanhOfClamped (driven[side][k]);

        if (writeIndex == 0 && count > 0)
            line[(size_t) lineLength] = line[0];
    }
}
} // namespace kelvo::dsp
