/*
 * Turns rotary angles into frame indices and back, and keeps the rendered banks and shadow images
 * in function-local statics. The first call to a getter blocks until its rendering is done, and
 * threads calling it meanwhile wait for that same result. Later calls only hand out the stored
 * object.
 */
#include "controls/knobframes/KnobFrameBank.h"

#include "controls/knobframes/KnobRaycaster.h"
#include "controls/knobframes/TimeKnobRenderer.h"

#include <array>
#include <cmath>

namespace varevid::knob
{
double FrameBank::angleOfFrame (int frameIndex) noexcept
{
    return juce::degreesToRadians (1.5 * frameIndex - 180.0);
}

int FrameBank::frameIndexForAngle (double angle) noexcept
{
    const auto folded = std::remainder (angle, juce::MathConstants<double>::twoPi);
    // An angle of 270 degrees has folded to -90, giving (-90 + 180) / 360 * 240 = frame 60.
    const auto index = juce::roundToInt ((juce::radiansToDegrees (folded) + 180.0) / 360.0 * 240.0);
    return juce::jlimit (0, numFrames - 1, index);
}

const juce::Image& FrameBank::frameForAngle (double angle) const noexcept
{
    // Static, so the reference returned for an index past the end outlives the call.
    static const juce::Image none;
    const auto index = static_cast<size_t> (frameIndexForAngle (angle));
    return index < frames.size() ? frames[index] : none;
}

int defaultRenderThreads() noexcept
{
    return juce::jlimit (1, 8, juce::SystemStats::getNumCpus());
}

std::shared_ptr<const FrameBank> getKnobFrameBank()
{
    static const auto bank =
        std::make_shared<const FrameBank> (renderGraphiteKnobBank (192, defaultRenderThreads()));
    return bank;
}

std::shared_ptr<const FrameBank> getTimeKnobFrameBank()
{
    static const auto bank =
        std::make_shared<const FrameBank> (renderTimeKnobBank (256, defaultRenderThreads()));
    return bank;
}

const juce::Image& getKnobShadowImage (bool lowDomeShape)
{
    // The order must match the index below: tall knob first, dome second.
    static const std::array<juce::Image, 2> images{
        renderKnobShadowImage (KnobProfile::tallKnob, defaultRenderThreads()),
        renderKnobShadowImage (KnobProfile::lowDome, defaultRenderThreads())
    };
    return images[lowDomeShape ? 1 : 0];
}
} // namespace varevid::knob
