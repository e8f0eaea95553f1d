#pragma once

#include "controls/KnobFrameBank.h"

namespace varevid::knob
{
/** Renders the time knob (a domed knob with ten scalloped lobes and a light pointer line, shaded
    from a height map with soft shadows) at every frame angle. The size is clamped to 64..384. */
FrameBank renderTimeKnobBank (int requestedSize, int numThreads);
} // namespace varevid::knob
