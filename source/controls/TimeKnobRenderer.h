#pragma once

#include "controls/KnobFrameBank.h"

namespace varevid::knob
{
/** The side of the time-knob frames rendered for a requested size: 64..384 pixels. */
int timeKnobFrameSize (int requestedSize) noexcept;

/** How the time-knob frames are shaded. Either way gives the same frames: fast shades in single
    precision wherever that provably decides every byte and in double precision elsewhere, and
    doublePrecision shades everything in double precision (to show that the two agree). */
enum class TimeKnobShading
{
    fast,
    doublePrecision
};

/** Renders the time knob (a domed knob with ten scalloped lobes and a light pointer line, shaded
    from a height map with soft shadows) at every frame angle, at timeKnobFrameSize (requestedSize). */
FrameBank renderTimeKnobBank (int requestedSize, int numThreads,
                              TimeKnobShading shading = TimeKnobShading::fast);
} // namespace varevid::knob
