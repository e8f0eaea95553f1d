/*
 * Turns a cutoff, sample rate and resonance into the gains of the state-variable filter: make
 * works out the damping, and withDamping does the rest.
 */
#include "dsp/OutputFilter.h"

#include <algorithm>
#include <cmath>

namespace kelvo::dsp
{
float SvfCoefficients::dampingFor (float resonance) noexcept
{
    // Resonance 0 gives 1 / 0.707, about 1.414; resonance 1 gives 1 / 10.007, about 0.1.
    return 1.0f / (9.3f * resonance * resonance + 0.707f);
}

SvfCoefficients SvfCoefficients::make (float cutoffHz, float sampleRate, float resonance) noexcept
{
    return withDamping (cutoffHz, sampleRate, dampingFor (resonance));
}

SvfCoefficients SvfCoefficients::withDamping (float cutoffHz, float sampleRate, float damping) noexcept
{
    constexpr auto pi = 3.14159265358979f;
    SvfCoefficients k;
    k.damping = damping;
    const auto g = std::tan (pi * cutoffHz / sampleRate);
    k.a1 = 1.0f / (1.0f + g * (g + k.damping));
    k.a2 = g * k.a1;
    k.a3 = g * k.a2;
    return k;
}

} // namespace kelvo::dsp
