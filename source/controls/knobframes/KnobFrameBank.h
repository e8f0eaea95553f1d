#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

namespace varevid::knob
{
/** 241 pre-rendered views of one knob, one per 1.5 degrees of rotation from -180 to +180 degrees
    (clockwise positive), so that painting a knob is a single image draw. */
struct FrameBank
{
    static constexpr int numFrames = 241;

    /** Frame k shows the knob turned by (1.5 k - 180) degrees; frame 120 has the pointer straight up. */
    std::vector<juce::Image> frames;

    /** Rotation of frame k in radians, clockwise from straight up. */
    static double angleOfFrame (int frameIndex) noexcept;

    /** The frame nearest to a rotary angle in radians; any angle is first folded into -pi..pi. */
    static int frameIndexForAngle (double angle) noexcept;

    /** The frame for a rotary angle, or an invalid image when the bank is empty. */
    const juce::Image& frameForAngle (double angle) const noexcept;
};

/** The process-wide bank of graphite knob frames (192 pixels square), rendered on first use. */
std::shared_ptr<const FrameBank> getKnobFrameBank();

/** The process-wide bank of time-knob frames (256 pixels square), rendered on first use. */
std::shared_ptr<const FrameBank> getTimeKnobFrameBank();

/** The soft shadow painted under a knob: 384 x 384 pixels covering 4.5 knob radii. The first call
    renders both shapes (the tall graphite knob for false, the low time-knob dome for true). */
const juce::Image& getKnobShadowImage (bool lowDomeShape);

/** How many threads the first-use rendering spreads over. */
int defaultRenderThreads() noexcept;
} // namespace varevid::knob
