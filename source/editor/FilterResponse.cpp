/*
 * Computes filter gain from frequencies warped by tan, as in a bilinear-transform filter, so that
 * w is exactly 1 at the effective cutoff.
 */
#include "editor/FilterResponse.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double FilterResponse::qualityOf (float resonance) noexcept
{
    const auto r = (double) resonance;
    return 0.707 + 9.3 * r * r;
}

double FilterResponse::effectiveCutoff() const noexcept
{
    return std::min (cutoffHz, 0.49 * sampleRate);
}

double FilterResponse::magnitude (double f) const noexcept
{
    if (f >= sampleRate * 0.5)
        return 0.0;

    const auto pi = std::numbers::pi;
    const auto w = std::tan (pi * f / sampleRate) / std::tan (pi * effectiveCutoff() / sampleRate);
    // At w = 1 this is 1 / quality, so low and high pass both peak there with a gain equal to the
    // quality.
    const auto d = std::sqrt ((1.0 - w * w) * (1.0 - w * w) + (w / quality) * (w / quality));

    switch (type)
    {
        case lowPass:
            return 1.0 / d;
        case notch:
            return std::abs (1.0 - w * w) / d;
        // High pass, and any unknown type.
        default:
            return w * w / d;
    }
}
