/*
 * Eases one height per two pixels towards a curved and capped value of its outline peak, keeping
 * the heights and the last call's time between calls to advance.
 */
#include "editor/BarAnimation.h"

#include <algorithm>
#include <cmath>

float BarAnimation::targetOf (float peak) noexcept
{
    // Peaks from about 0.51 up reach the cap of 1; a peak of 0.1 gives about 0.32.
    return peak > 0.0f ? std::min (1.0f, std::pow (peak, 0.7f) * 1.6f) : 0.0f;
}

int BarAnimation::binAt (int j, int plotWidth) noexcept
{
    return std::clamp (j * LoopSnapshot::numBins / std::max (plotWidth, 1), 0, LoopSnapshot::numBins - 1);
}

bool BarAnimation::advance (const LoopSnapshot& snapshot, int plotWidth, double nowMs)
{
    const auto dt = std::clamp (nowMs - lastPaintTime, 1.0, 100.0);
    lastPaintTime = nowMs;
    const auto rise = (float) std::exp (-dt / 12.0);
    const auto fall = (float) std::exp (-dt / 70.0);

    // Width 5 needs indices 0 to 2, hence +1.
    const auto count = (size_t) (std::max (plotWidth, 0) / 2 + 1);
    if (bars.size() != count)
        bars.assign (count, 0.0f);

    auto showing = false;
    for (int j = 0; j < plotWidth; j += 2)
    {
        const auto target = targetOf (snapshot.peaks[(size_t) binAt (j, plotWidth)]);
        auto& v = bars[(size_t) (j / 2)];
        v = (v - target) * (v < target ? rise : fall) + target;
        showing = showing || v > 0.001f;
    }
    return showing;
}
