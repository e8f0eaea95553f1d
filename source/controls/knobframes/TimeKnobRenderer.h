#pragma once

#include "controls/knobframes/KnobFrameBank.h"

namespace varevid::knob
{
/** The side of the time-knob frames rendered for a requested size: 64..384 pixels. */
int timeKnobFrameSize (int requestedSize) noexcept;

/** How the time-knob frames are shaded. Every way gives the same frames: fast shades in single
    precision wherever that provably decides every byte and in double precision elsewhere, in the
    widest vectors the processor has (AVX2 where it has them); fastWithoutAvx2 does the same in SSE2
    vectors even where AVX2 is there; doublePrecision shades everything in double precision. The
    last two are there to show that all of them agree. */
enum class TimeKnobShading
{
    fast,
    fastWithoutAvx2,
    doublePrecision
};

/** Renders the time knob (a domed knob with ten scalloped lobes and a light pointer line, shaded
    from a height map with soft shadows) at every frame angle, at timeKnobFrameSize (requestedSize). */
FrameBank renderTimeKnobBank (int requestedSize, int numThreads,
                              TimeKnobShading shading = TimeKnobShading::fast);
} // namespace varevid::knob
