#include "dsp/OutputFilter.h"

#include <algorithm>
#include <cmath>

namespace kelvo::dsp
{
EnvelopedCutoff envelopedCutoff (float baseHz, float envelopeOctaves, float keyLevel,
                                 float sampleRate) noexcept
{
    const auto nyquistLimit = 0.49f * sampleRate;
    const auto base = std::min (nyquistLimit, baseHz);

    if (envelopeOctaves == 0.0f || keyLevel == 0.0f)
        return { base, 0.0f };

    auto hz = base * std::exp2 (keyLevel * envelopeOctaves);
    const auto ceiling = std::min (nyquistLimit, 20000.0f);

    if (hz > ceiling)
        hz = ceiling;
    else if (hz < 20.0f)
        hz = 20.0f;

    return { hz, std::abs (std::log2 (hz / base)) };
}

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

float OutputFilter::process (int channel, float x, const SvfCoefficients& k, ResponseWeights w,
                             float outputGain) noexcept
{
    auto& s1 = svfIc1[(size_t) channel];
    auto& s2 = svfIc2[(size_t) channel];

    const auto d = x - s2;
    const auto band = k.a2 * d + k.a1 * s1;
    const auto low = s2 + k.a2 * s1 + k.a3 * d;
    s1 = 2.0f * band - s1;
    s2 = 2.0f * low - s2;

    const auto notch = x - k.damping * band;
    const auto high = notch - low;
    const auto y = (high * w.highPass + low * w.lowPass + notch * w.notch) * outputGain;

    if (!(std::isfinite (y) && std::isfinite (s1) && std::isfinite (s2)))
    {
        s1 = 0.0f;
        s2 = 0.0f;
    }

    return y;
}
} // namespace kelvo::dsp
