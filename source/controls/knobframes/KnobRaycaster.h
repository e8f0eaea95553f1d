#pragma once

#include "controls/knobframes/KnobFrameBank.h"

#include <array>

namespace varevid::knob
{
/** Outline of a knob as a solid of revolution. */
enum class KnobProfile
{
    tallKnob = 0, ///< the graphite knob: skirt, step, tapered body, raised lip and a recessed flat top
    lowDome = 2   ///< the time knob's outline, used only for its shadow
};

/** One ray-casting run. */
struct KnobRenderSettings
{
    KnobProfile profile = KnobProfile::tallKnob;
    double viewExtent = 1.29; ///< half-width of the rendered square, in knob radii
    bool castShadow = false;  ///< give missed samples the knob's soft shadow instead of transparency
    bool gripBand = true;     ///< flute the side band
    double angle = 0.0;       ///< rotation of the grip flutes, radians clockwise
    std::array<double, 3> markerColour{ 0.87, 0.89, 0.83 };
};

/** The side of the graphite frames rendered for a requested size: 32..384 pixels. */
int graphiteFrameSize (int requestedSize) noexcept;

/** Renders the graphite knob at every frame angle, at graphiteFrameSize (requestedSize). */
FrameBank renderGraphiteKnobBank (int requestedSize, int numThreads);

/** Renders one graphite frame turned to angle with every sample traced on its own and every pixel
    shaded for that angle, where the bank takes half the knob from its mirror image and shades each
    frame only where it can change: what the bank's frames must match. */
juce::Image renderGraphiteKnobFrame (int requestedSize, double angle);

/** The shadow alpha of a knob shape at (x, y), in knob radii from its centre with +y up: what each
    sample of the shadow image takes. */
double knobShadowAlphaAt (KnobProfile profile, double x, double y);

/** Renders the soft shadow of a knob shape: a 384 x 384 black image whose alpha is the shadow,
    covering 2.25 knob radii either side of the centre. */
juce::Image renderKnobShadowImage (KnobProfile profile, int numThreads);
} // namespace varevid::knob
