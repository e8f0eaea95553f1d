/*
 * Turns irregular timer ticks into a running flag and a smoothed activity level, which together
 * decide the frequency the filter curve shows.
 */
#include "editor/EnvelopeWatch.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float quietActivity = 0.002f;
}

void EnvelopeWatch::tick (int64_t samplesProcessed, float envelopeActivity, double nowMs) noexcept
{
    if (samplesProcessed != lastSampleCount)
    {
        lastSampleCount = samplesProcessed;
        lastSampleCountTime = nowMs;
    }
    // A count still at 0 never counts as running, even though the first tick records it as a
    // change from -1.
    running = nowMs - lastSampleCountTime < stoppedAfterMs && lastSampleCount > 0;

    const auto target =
        running && std::isfinite (envelopeActivity) ? std::clamp (envelopeActivity, 0.0f, 1.0f) : 0.0f;
    const auto dt = std::clamp ((nowMs - lastTickTime) / 1000.0, 0.0, 0.1);
    lastTickTime = nowMs;

    // Per 1/30 s the display closes 70 % of the way up, or 18 % of the way down.
    const auto c = target > envelopeDisplay ? 0.7 : 0.18;
    // The exponent makes smoothing independent of tick rate: rising over 1/15 s leaves 0.3 * 0.3 =
    // 9 % of the gap, as two 1/30 s ticks would.
    const auto k = (float) std::pow (1.0 - c, dt * 30.0);
    envelopeDisplay += (1.0f - k) * (target - envelopeDisplay);
    if (envelopeDisplay < quietActivity)
        envelopeDisplay = 0.0f;
}

float EnvelopeWatch::curveFrequency (float filterHz, float liveCutoffHz) const noexcept
{
    return running && envelopeDisplay > quietActivity ? liveCutoffHz : filterHz;
}
