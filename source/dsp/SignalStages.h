#pragma once

#include "dsp/FiniteValues.h"
#include "dsp/StereoRouting.h"

#include <algorithm>
#include <cmath>

// The per-sample formulas of the main signal path, each written once: the per-sample path and
// every block loop call these, so that the two can never drift apart.
namespace kelvo::dsp
{
/** What a delay line is written: the (routed) source feed plus the feedback of its (crossed) tap,
    cleaned so that the line only ever holds finite samples. */
inline float delayLineWrite (float feed, float crossedTap, float feedback) noexcept
{
    return finiteOrZero (feed + feedback * crossedTap);
}

/** A stereo frame's feed into the free-running line and what that line is written, from the input
    after the source gain and the line's own taps. */
struct LiveLineFrame
{
    StereoPair feed, written;
};

inline LiveLineFrame liveLineFrame (StereoPair source, StereoPair taps, float pingPong,
                                    float feedback) noexcept
{
    const auto feed = pingPongFeed (source, pingPong);
    const auto crossed = crossTaps (taps, pingPong);
    return { feed,
             { delayLineWrite (feed.left, crossed.left, feedback),
               delayLineWrite (feed.right, crossed.right, feedback) } };
}

/** How far the loop line's taps cross between the sides: as far as the live lines' while unlocked;
    a loop captured without ping-pong stops crossing as the lock comes in. */
inline float loopCrossingFor (float pingPong, float lockAmount, bool pingPongAtLock) noexcept
{
    return pingPong - lockAmount * pingPong * (pingPongAtLock ? 0.0f : 1.0f);
}

/** The wet and the dry signal in their equal-power gains; `dry` is the input after the source gain. */
inline float dryWetMix (float wet, float wetGain, float dry, float dryGain) noexcept
{
    return wet * wetGain + dry * dryGain;
}

/** Whether a mixed sample counts as sound passing the filter, for the envelope's activity. */
inline bool isAudible (float mixed) noexcept
{
    return std::abs (mixed) > 1.0e-6f;
}

/** The envelope's activity raised by one audible sample: 1 once it moves the cutoff by an eighth of
    an octave, scaled down as the bypass comes in. */
inline float raisedActivity (float activity, float octavesMoved, float bypass) noexcept
{
    return std::max (activity, std::min (8.0f * octavesMoved, 1.0f) * (1.0f - bypass));
}

/** The bypass crossfade from the processed signal to the input; at full bypass the input itself. */
inline float bypassCrossfade (float processed, float input, float bypass) noexcept
{
    return bypass == 1.0f ? input : processed + (input - processed) * bypass;
}
} // namespace kelvo::dsp
