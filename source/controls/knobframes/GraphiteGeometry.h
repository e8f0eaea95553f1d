#pragma once

#include "controls/knobframes/KnobRaycaster.h"
#include "controls/knobframes/KnobShadingMath.h"

#include <array>
#include <vector>

// The graphite renderer's geometry: the knob as a solid of revolution, a stack of truncated cones
// about the z axis, and rays cast against it. Part of the graphite renderer (KnobRaycaster.cpp).
namespace varevid::knob::graphite
{
struct ProfilePoint
{
    double r, z;
};

/** The knob's outline as points (radius, height) in knob radii, joined by straight segments. */
using Profile = std::array<ProfilePoint, 15>;

const Profile& profilePoints (KnobProfile profile) noexcept;

/** The flat top that closes the tall knob: a disc at this height and up to this radius. */
constexpr double capHeight = 0.935;
constexpr double capRadius = 0.545;

/** The ray parameter of a miss. */
constexpr double missDistance = 1.0e9;

/** x^2 + y^2 = (k z + b)^2 between two profile points. */
struct Cone
{
    double k, b, zMin, zMax;
    bool descending;
    double reach; // the square of a bound on the band's radius, with room for rounding
    double inner; // the square of a lower bound on it (0 where the band comes near the axis)
};

struct Solid
{
    std::vector<Cone> cones;
    bool hasCap;
    std::vector<const Cone*> widestFirst; // the cones in order of their reach, widest first
};

Solid makeSolid (KnobProfile profile);

struct RayHit
{
    double t = missDistance;
    Vec3 normal;
    bool onCap = false;
};

inline Vec3 pointAlong (Vec3 o, Vec3 d, double t) noexcept
{
    return { o.x + t * d.x, o.y + t * d.y, o.z + t * d.z };
}

/** Nearest hit of a ray with the solid. */
RayHit castRay (const Solid& solid, Vec3 o, Vec3 d) noexcept;

/** The share of 25 rays in a small cone around the key light, cast from a side hit, that miss the
    knob: its soft light visibility, 0..1 in steps of 0.04. lastBlocker carries the band that
    blocked the last blocked ray from one call to the next (neighbouring hits are mostly shaded by
    the same band); start it at nullptr. */
double lightVisibility (const Solid& solid, Vec3 hitPoint, Vec3 normal, const Cone*& lastBlocker) noexcept;
} // namespace varevid::knob::graphite
