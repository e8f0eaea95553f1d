/*
 * Turns a decibel setting into a linear gain and applies it to the audio in place. After prepare
 * has set the ramp length and starting gain, process starts a ramp whenever the requested gain
 * differs from the target. The ramp state is kept between calls, so a ramp can span several
 * blocks.
 */
#include "dsp/InputGainRamp.h"

#include <algorithm>
#include <cmath>

namespace kelvo::dsp
{
double InputGainRamp::gainFor (float decibels, bool bypassed) noexcept
{
    auto dB = std::isfinite (decibels) ? (double) decibels : 0.0;
    dB = std::clamp (dB, -24.0, 12.0);

    if (bypassed)
        dB = 0.0;

    return std::pow (10.0, dB / 20.0);
}

void InputGainRamp::prepare (double sampleRate, float decibels, bool bypassed) noexcept
{
    rampLength = std::max (1, (int) (sampleRate * 0.02));
    countdown = 0;
    step = 0.0;
    current = target = gainFor (decibels, bypassed);
}

void InputGainRamp::process (float* const* channels, int numChannels, int numSamples, float decibels,
                             bool bypassed) noexcept
{
    const auto gain = gainFor (decibels, bypassed);

    if (gain != target)
    {
        target = gain;
        countdown = rampLength;
        // A change during a ramp starts from the gain reached so far and takes the full length
        // again, so the gain does not jump.
        step = (gain - current) / rampLength;
    }

    if (countdown == 0 && current == 1.0)
        return;

    int i = 0;

    for (; i < numSamples && countdown > 0; ++i)
    {
        --countdown;
        // The last step takes the target itself, so summed rounding errors cannot keep current off
        // exactly 1.0, which the early return above tests for.
        current = countdown == 0 ? target : current + step;
        scaleFrame (channels, numChannels, i, (float) current);
    }

    // Once the ramp has arrived the gain is one constant for the rest of the block.
    const auto g = (float) current;

    for (int c = 0; c < numChannels; ++c)
        for (int j = i; j < numSamples; ++j)
            channels[c][j] *= g;
}

void InputGainRamp::scaleFrame (float* const* channels, int numChannels, int index, float gain) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        channels[c][index] *= gain;
}
} // namespace kelvo::dsp
