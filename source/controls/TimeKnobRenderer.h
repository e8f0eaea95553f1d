#pragma once

#include "controls/KnobFrameBank.h"

namespace varevid::knob
{
/** The side of the time-knob frames rendered for a requested size: 64..384 pixels. */
int timeKnobFrameSize (int requestedSize) noexcept;

/** Renders the time knob (a domed knob with ten scalloped lobes and a light pointer line, shaded
    from a height map with soft shadows) at every frame angle, at timeKnobFrameSize (requestedSize). */
FrameBank renderTimeKnobBank (int requestedSize, int numThreads);
} // namespace varevid::knob
