/*
 * Steps a meter channel through time and maps levels to the lit segments and heights of its face.
 * Measured time goes through tickSeconds first, then advance updates the channel in place with the
 * resulting dt. The scale functions at the end keep no state.
 */
#include "editor/MeterBallistics.h"

#include <algorithm>
#include <cmath>

namespace meter
{
namespace
{
    constexpr float segmentStepDb = 60.0f / 18.0f;
    constexpr float segmentPitch = 3.0222223f;
    constexpr float scaleTop = 2.8f;
    constexpr float scaleHeight = 54.4f;

    float sanitisedPeak (float x) noexcept
    {
        return std::isfinite (x) ? std::max (x, 0.0f) : 0.0f;
    }
} // namespace

float gainOfDecibels (float dB) noexcept
{
    return dB <= -100.0f ? 0.0f : std::pow (10.0f, dB / 20.0f);
}

float tickSeconds (double elapsedSeconds) noexcept
{
    if (!std::isfinite (elapsedSeconds))
        return 0.0f;

    return (float) std::clamp (elapsedSeconds, 0.0, 60.0);
}

void advance (MeterChannel& c, float inputPeak, float dt) noexcept
{
    const auto x = sanitisedPeak (inputPeak);

    c.level = std::max (c.level * gainOfDecibels (-fallDbPerSecond * dt), x);

    // A peak equal to the held one restarts the hold, while silence takes the other branch and so
    // never starts one.
    if (x > 0.0f && x >= c.peak)
    {
        c.peak = x;
        c.holdTime = peakHoldSeconds;
    }
    else
    {
        // Only time beyond the remaining hold lowers the peak: with 0.25 s left and a dt of 0.75 s
        // it falls for 0.5 s, which is 6 dB.
        const auto over = std::max (dt - c.holdTime, 0.0f);
        c.holdTime = std::max (c.holdTime - dt, 0.0f);
        c.peak = std::max (c.peak * gainOfDecibels (-peakFallDbPerSecond * over), x);
    }

    c.clipTime = x >= 1.0f ? clipHoldSeconds : std::max (c.clipTime - dt, 0.0f);

    if (c.level < floorGain)
        c.level = 0.0f;

    if (c.peak < floorGain)
        c.peak = c.holdTime = 0.0f;
}

float segmentThresholdDb (int segment) noexcept
{
    return floorDb + (float) segment * segmentStepDb;
}

float segmentThresholdGain (int segment) noexcept
{
    return gainOfDecibels (segmentThresholdDb (segment));
}

int litSegments (float level) noexcept
{
    // Thresholds rise with the index, so the first one missed ends the count: 0.5 (about -6 dB)
    // lights 17.
    int lit = 0;
    while (lit < numSegments && segmentThresholdGain (lit) <= level)
        ++lit;
    return lit;
}

float segmentTop (int segment) noexcept
{
    return 57.2f - (float) (segment + 1) * segmentPitch + 0.44f;
}

float levelY (float dB) noexcept
{
    return (1.0f - std::clamp ((dB - floorDb) / -floorDb, 0.0f, 1.0f)) * scaleHeight + scaleTop;
}
} // namespace meter
