#pragma once

#include "controls/knobframes/KnobShadingMath.h"

/** The light both knobs are shaded in and the weights of its terms. Both renderers work out a
    brightness b from a unit normal n and a light visibility vis (0 in full shadow, 1 in the open) as

        b = (specularWeight (n.H)^40 + diffuseWeight n.L) vis + (fillWeight n.F + ambient) fillShade (vis)

    with each dot product clamped to 0..1, and tint it into red, green and blue. The single-precision
    shading rounds these same constants to float; the static_asserts below hold them to the floats
    written in decimal, so a constant rounded twice (decimal to double to float) cannot differ. */
namespace varevid::knob::lighting
{
/** The key light, from above the top edge of the image. */
inline const Vec3 keyLight = normalised ({ 0.0, 0.9, 0.7 });

/** Halfway between the key light and the view straight down the knob's axis: the highlight. */
inline const Vec3 halfVector = normalised ({ keyLight.x, keyLight.y, keyLight.z + 1.0 });

/** A dim fill light from the lower right. */
inline const Vec3 fillLight = normalised ({ 0.25, -0.65, 0.95 });

constexpr double specularWeight = 0.09;
constexpr double diffuseWeight = 0.091;
constexpr double fillWeight = 0.035;
constexpr double ambient = 0.066;

/** How much of the fill and ambient light a sample in full shadow still gets, and how much more
    it gets per unit of visibility (the two add up to 1 in the open; written as two constants, as
    1 - 0.58 in double precision is not the double nearest 0.42). */
constexpr double fillInShadow = 0.58;
constexpr double fillPerVisibility = 0.42;

/** The fill and ambient light's share at a visibility. */
constexpr double fillShade (double vis) noexcept
{
    return fillPerVisibility * vis + fillInShadow;
}

/** The tint of the knobs' material: red and blue against green, a faintly cool grey. */
constexpr double redShare = 0.94;
constexpr double blueShare = 0.995;

static_assert ((float) specularWeight == 0.09f && (float) diffuseWeight == 0.091f);
static_assert ((float) fillWeight == 0.035f && (float) ambient == 0.066f);
static_assert ((float) redShare == 0.94f && (float) blueShare == 0.995f);
} // namespace varevid::knob::lighting
