#pragma once

#include "processor/DisplayFeed.h"

#include <vector>

/** The buffer visualizer's bar heights, one per 2 pixels of plot width, easing towards the loop
    outline's peaks: quickly up (12 ms time constant), slowly down (70 ms). The easing runs on
    elapsed time, so the bars move at the same speed at any display refresh rate. */
class BarAnimation
{
public:
    /** Moves every bar towards the snapshot's outline over the time since the previous call
        (between 1 and 100 ms; the first call counts as 100 ms). A new plot width restarts the bars
        from zero. Returns true when any bar stands above 0.001, i.e. the buffer shows something. */
    bool advance (const LoopSnapshot& snapshot, int plotWidth, double nowMs);

    const std::vector<float>& heights() const noexcept { return bars; }

    /** The height a bar eases towards for a peak magnitude: lifted so that quiet audio still shows. */
    static float targetOf (float peak) noexcept;

    /** The outline bin shown at pixel j of a plot `plotWidth` pixels wide. */
    static int binAt (int j, int plotWidth) noexcept;

private:
    std::vector<float> bars;
    double lastPaintTime = 0.0;
};
