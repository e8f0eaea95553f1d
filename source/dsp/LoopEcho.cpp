#include "dsp/LoopEcho.h"

#include "dsp/FastTanh.h"
#include "dsp/FiniteValues.h"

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
    : buffers{ std::vector<float> (lineLength, 0.0f), std::vector<float> (lineLength, 0.0f) }
{
    setRateSteps();
}

void LoopEcho::setRateSteps() noexcept
{
    for (size_t side = 0; side < 2; ++side)
    {
        steps.lfo[side] = twoPi * wobbleHz[side] / sampleRate;
        wobbleStepSin[side] = std::sin (steps.lfo[side]);
        wobbleStepCos[side] = std::cos (steps.lfo[side]);
    }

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
    wobbleResyncCountdown = wobbleResyncInterval;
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
    wobbleResyncCountdown = 0;
}

void LoopEcho::prepare (double newSampleRate, bool lockOn)
{
    const auto rate = std::max (newSampleRate, 1.0);

    if (!lockOn || rate != sampleRate)
        reset();

    sampleRate = rate;
    lowpassCoefficient = lowpassCoefficientFor (rate);
    setRateSteps();
    wobbleResyncCountdown = 0;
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

inline double LoopEcho::readLine (int side, double delay, double depth) noexcept
{
    const auto i = (size_t) side;
    const auto distance = std::clamp (delay + wobbleSin[i] * depth, 1.0, longestDelay);

    lfoPhase[i] += steps.lfo[i];
    if (lfoPhase[i] >= twoPi)
        lfoPhase[i] -= twoPi;

    const auto s = wobbleSin[i];
    wobbleSin[i] = s * wobbleStepCos[i] + wobbleCos[i] * wobbleStepSin[i];
    wobbleCos[i] = wobbleCos[i] * wobbleStepCos[i] - s * wobbleStepSin[i];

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

    const auto delay = std::clamp (jitterMode ? loopLength * 0.75 : (double) loopLength, 1.0, longestDelay);

    advanceFade (fadingIn, delay);
    advanceGate (delay);

    const auto depth = std::min (delay * 0.015, sampleRate * (jitterMode ? 0.002 : 0.0007));

    if (--wobbleResyncCountdown <= 0)
        resyncWobble();

    std::array<double, 2> read{};
    for (int side = 0; side < 2; ++side)
    {
        read[(size_t) side] = readLine (side, delay, depth);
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

    writeIndex = writeIndex == lineLength - 1 ? 0 : writeIndex + 1;
    filled = std::min (filled + 1, lineLength);

    return { (float) (0.45 * shapedFade * read[0]), (float) (0.45 * shapedFade * read[1]) };
}
} // namespace kelvo::dsp
