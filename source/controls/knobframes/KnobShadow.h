#pragma once

#include "controls/knobframes/KnobRaycaster.h"

#include <vector>

// The knobs' soft shadow on the panel: the knob's horizontal slices projected along the key light
// as soft discs, darkened by a contact ring where the skirt meets the panel. A function of the
// screen position alone. Part of the graphite renderer (KnobRaycaster.cpp).
namespace varevid::knob::graphite
{
/** One horizontal slice of the knob, projected along the key light onto the panel. */
struct ShadowDisc
{
    double centreY, radius, softness, reciprocalSoftness;
};

/** The slices of a knob shape: five per profile segment, each shared end slice once. */
std::vector<ShadowDisc> makeShadowDiscs (KnobProfile profile);

/** The shadow alpha at (x, y), in knob radii from the knob's centre with +y up. */
double shadowAlpha (const std::vector<ShadowDisc>& discs, double x, double y) noexcept;
} // namespace varevid::knob::graphite
