#include "dsp/OutputFilter.h"

#include <algorithm>
#include <cmath>

namespace kelvo::dsp
{
SvfCoefficients SvfCoefficients::make (float cutoffHz, float sampleRate, float resonance) noexcept
{
    constexpr auto pi = 3.14159265358979f;
    SvfCoefficients k;
    k.damping = 1.0f / (9.3f * resonance * resonance + 0.707f);
    const auto g = std::tan (pi * cutoffHz / sampleRate);
    k.a1 = 1.0f / (1.0f + g * (g + k.damping));
    k.a2 = g * k.a1;
    k.a3 = g * k.a2;
    return k;
}

} // namespace kelvo::dsp
