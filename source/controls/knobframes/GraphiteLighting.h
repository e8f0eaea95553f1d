#pragma once

#include "controls/knobframes/KnobLighting.h"

#include <array>

// The graphite knob's shading: the brightness of a hit from its normal, its light visibility and
// where on the knob it lies, before the frames lay the pointer and the marker on it. Part of the
// graphite renderer (KnobRaycaster.cpp).
namespace varevid::knob::graphite
{
struct Rgb
{
    double r = 0.0, g = 0.0, b = 0.0;
};

/** The grip band's flutes, this many round the knob. Their phase m = numFlutes (azimuth - angle)
    comes round every 15 degrees of rotation. */
constexpr double numFlutes = 24.0;

/** How far a flute tilts the normal (per unit of grip weight, over the distance from the axis),
    and how much darker a flute's valley is at full grip weight. */
constexpr double fluteBump = 0.26;
constexpr double fluteValleyDepth = 0.021;

/** What the brightness of a hit needs, apart from the flutes' angle. */
struct ShadeInputs
{
    double x = 0.0, y = 0.0, rhoM = 0.0;
    Vec3 normal;
    double vis = 0.0;
    double gripWeight = 0.0;
    double azimuth = 0.0;            // atan2 (x, y), in the grip band: where the flutes are measured from
    double cos24 = 0.0, sin24 = 0.0; // of 24 times the azimuth, in the grip band
    double grain = 0.0;              // the angle-independent brightness terms, added
    std::array<double, 4> surfaceTerms{}; // in this order after the flute darkening
};

/** The grip band's weight at height z: 1 on the fluted band, falling smoothly to 0 at its edges. */
double gripWeight (double z) noexcept;

/** Brightness of a hit with the grip flutes turned to angle. */
double brightness (const ShadeInputs& s, double angle) noexcept;

/** The flutes turned to a frame angle theta: the cosine and sine of 24 theta, from which each
    sample's flute phase 24 (azimuth - theta) follows by the angle-difference identities. */
struct FluteTurn
{
    double cos24, sin24;

    static FluteTurn of (double angle) noexcept
    {
        return { std::cos (numFlutes * angle), std::sin (numFlutes * angle) };
    }
};

inline Rgb tint (double v) noexcept
{
    return { lighting::redShare * v, v, lighting::blueShare * v };
}

/** The surface grain at a hit: a hash of its position, +-0.002. */
double grainOf (double x, double y) noexcept;

/** The brightness terms a hit has whatever the angle, added after the flute darkening in this order:
    on the cap its sheen; on the side the dark ring at the shoulder, the fine turning lines, the lit
    upper edge of the lip and the lit skirt bevel. */
std::array<double, 4> surfaceTermsOf (const ShadeInputs& in, bool onCap, double z, double rho) noexcept;

/** The light on the skirt marker at a hit with the given (unfluted) normal and visibility. */
double markerLightOf (Vec3 normal, double vis) noexcept;
} // namespace varevid::knob::graphite
