#include "controls/knobframes/GraphiteGeometry.h"

#include <algorithm>
#include <limits>

namespace varevid::knob::graphite
{
namespace
{
    constexpr Profile tallKnobProfile{ { { 1.0, 0.022 },
                                         { 1.0, 0.037 },
                                         { 0.992, 0.058 },
                                         { 0.963, 0.082 },
                                         { 0.792, 0.132 },
                                         { 0.734, 0.155 },
                                         { 0.721, 0.18 },
                                         { 0.642, 0.77 },
                                         { 0.624, 0.878 },
                                         { 0.618, 0.916 },
                                         { 0.608, 0.944 },
                                         { 0.594, 0.961 },
                                         { 0.574, 0.963 },
                                         { 0.55, 0.946 },
                                         { 0.545, 0.935 } } };

    constexpr Profile lowDomeProfile{ { { 1.0, 0.022 },
                                        { 1.0, 0.04 },
                                        { 0.992, 0.058 },
                                        { 0.97, 0.062 },
                                        { 0.94, 0.135 },
                                        { 0.915, 0.235 },
                                        { 0.89, 0.32 },
                                        { 0.839, 0.387 },
                                        { 0.78, 0.402 },
                                        { 0.72, 0.425 },
                                        { 0.679, 0.432 },
                                        { 0.616, 0.382 },
                                        { 0.582, 0.392 },
                                        { 0.4, 0.384 },
                                        { 0.0, 0.378 } } };

    constexpr double zTolerance = 1.0e-6;

    /** Whether a root of a band's cone at height z lies on the band. */
    bool withinBand (const Cone& cone, double z) noexcept
    {
        return !(z < cone.zMin - zTolerance || z > cone.zMax + zTolerance);
    }

    /** Offers consider (t) the roots of the ray o + t d with a band's cone; returns whether it took
        one. With untilTaken, a root it takes ends the offer. */
    template <typename Consider>
    bool offerRoots (const Cone& cone, Vec3 o, Vec3 d, bool untilTaken, Consider&& consider)
    {
        const auto radiusAtOrigin = cone.k * o.z + cone.b;
        const auto a = d.x * d.x + d.y * d.y - cone.k * cone.k * d.z * d.z;
        const auto b = 2.0 * (o.x * d.x + o.y * d.y - radiusAtOrigin * cone.k * d.z);
        const auto c = o.x * o.x + o.y * o.y - radiusAtOrigin * radiusAtOrigin;

        if (std::abs (a) < 1.0e-10)
            return std::abs (b) >= 1.0e-10 && consider (-c / b);

        const auto discriminant = b * b - 4.0 * a * c;
        if (!(discriminant >= 0.0))
            return false;

        const auto root = std::sqrt (discriminant);
        const auto first = consider ((-b - root) / (2.0 * a));
        if (first && untilTaken)
            return true;
        return consider ((-b + root) / (2.0 * a)) || first;
    }

    /** Where the ray meets the cap, if it does nearer than before; else before. */
    double capRoot (const Solid& solid, Vec3 o, Vec3 d, double before) noexcept
    {
        if (!solid.hasCap || d.z == 0.0)
            return before;

        const auto t = (capHeight - o.z) / d.z;
        if (!(t > 0.0 && t < before))
            return before;

        const auto p = pointAlong (o, d, t);
        return std::sqrt (p.x * p.x + p.y * p.y) <= capRadius ? t : before;
    }

    /** Nowhere ahead does the ray come nearer to the axis than this (squared), so it misses every
        band narrower than that: a ray heading away from the axis is nearest at its start, and a ray
        along the axis keeps its distance. */
    double nearestSquaredAhead (Vec3 o, Vec3 d) noexcept
    {
        const auto across = d.x * d.x + d.y * d.y;
        const auto outwards = o.x * d.x + o.y * d.y >= 0.0;
        return across <= 0.0 || outwards ? o.x * o.x + o.y * o.y : square (o.x * d.y - o.y * d.x) / across;
    }

    /** The bands a rising ray from height z can meet (none lies wholly below it), widest first. */
    struct BandsAbove
    {
        std::array<const Cone*, std::tuple_size_v<Profile> - 1> cones{};
        size_t count = 0;

        BandsAbove (const Solid& solid, double z)
        {
            for (const auto* cone : solid.widestFirst)
                if (!(cone->zMax + zTolerance < z))
                    cones[count++] = cone;
        }
    };

    /** Whether a rising ray from o meets the solid anywhere, exactly where castRay finds a hit: a
        band takes a root just as it would there, and whether any band or the cap takes one does not
        depend on the order they are tried in. So the band that blocked the last blocked ray goes
        first (neighbouring rays are mostly blocked by the same band), if the ray can come near it;
        then the widest bands, and the search ends at the first band the ray cannot come near, or at
        the first root. lastBlocker is left at the band that blocked this ray, if one did. */
    bool isBlocked (const Solid& solid, const BandsAbove& bands, Vec3 o, Vec3 d,
                    const Cone*& lastBlocker) noexcept
    {
        jassert (d.z > 0.0);
        const auto nearestSquared = nearestSquaredAhead (o, d);
        const auto meets = [&] (const Cone& cone)
        {
            const auto ahead = [&] (double t)
            { return t > 0.0 && t < missDistance && withinBand (cone, pointAlong (o, d, t).z); };
            return offerRoots (cone, o, d, true, ahead);
        };

        const auto* const first = lastBlocker;
        if (first != nullptr && !(first->zMax + zTolerance < o.z) && !(nearestSquared > first->reach) &&
            meets (*first))
            return true;

        for (size_t i = 0; i < bands.count && !(nearestSquared > bands.cones[i]->reach); ++i)
        {
            if (bands.cones[i] != first && meets (*bands.cones[i]))
            {
                lastBlocker = bands.cones[i];
                return true;
            }
        }

        // A ray that never comes within the cap's radius of the axis misses it, with room for rounding.
        if (nearestSquared > capRadius * capRadius + 1.0e-9)
            return false;

        return capRoot (solid, o, d, missDistance) < missDistance;
    }

    /** The visibility rays: a 5 x 5 fan about the key light's direction (0, 0.9, 0.7), this far
        apart across and up. Each ray that misses the knob adds visibilityPerRay. */
    constexpr double visibilityRaySpacing = 0.045;
    constexpr double visibilityPerRay = 0.04;

    /** How far along its normal a visibility ray starts from its hit, clear of the surface it
        leaves whatever the rounding of the hit. */
    constexpr double visibilityRayLift = 0.002;

    std::array<Vec3, 25> visibilityRays()
    {
        std::array<Vec3, 25> rays{};
        size_t n = 0;
        for (int i = -2; i <= 2; ++i)
            for (int j = -2; j <= 2; ++j)
                rays[n++] = normalised ({ visibilityRaySpacing * j, 0.9 + visibilityRaySpacing * i, 0.7 });
        return rays;
    }
} // namespace

const Profile& profilePoints (KnobProfile profile) noexcept
{
    return profile == KnobProfile::lowDome ? lowDomeProfile : tallKnobProfile;
}

Solid makeSolid (KnobProfile profile)
{
    const auto& p = profilePoints (profile);
    Solid solid{ {}, profile == KnobProfile::tallKnob, {} };

    for (size_t i = 1; i < p.size(); ++i)
    {
        const auto k = (p[i].r - p[i - 1].r) / (p[i].z - p[i - 1].z);
        const auto reach = std::max (p[i - 1].r, p[i].r) + 1.0e-3;
        const auto inner = std::max (std::min (p[i - 1].r, p[i].r) - 1.0e-3, 0.0);
        solid.cones.push_back ({ k, p[i - 1].r - k * p[i - 1].z, std::min (p[i - 1].z, p[i].z),
                                 std::max (p[i - 1].z, p[i].z), p[i].z < p[i - 1].z, reach * reach,
                                 inner * inner });
    }

    for (const auto& cone : solid.cones)
        solid.widestFirst.push_back (&cone);
    std::stable_sort (solid.widestFirst.begin(), solid.widestFirst.end(),
                      [] (const Cone* a, const Cone* b) { return a->reach > b->reach; });
    return solid;
}

RayHit castRay (const Solid& solid, Vec3 o, Vec3 d) noexcept
{
    RayHit best;

    // A ray along the axis keeps its distance from it, so it also misses every band wider than
    // that. The bands' bounds have room for the z tolerance (steep bands move by under 1e-5
    // across it) and for the rounding of the roots, which put a hit within 1e-11 of its band.
    const auto nearestSquared = nearestSquaredAhead (o, d);
    const auto farthestSquared =
        d.x * d.x + d.y * d.y <= 0.0 ? nearestSquared : std::numeric_limits<double>::infinity();

    for (const auto& cone : solid.cones)
    {
        // A rising ray cannot meet a band that lies wholly below its start.
        if (d.z > 0.0 && cone.zMax + zTolerance < o.z)
            continue;

        if (nearestSquared > cone.reach || farthestSquared < cone.inner)
            continue;

        offerRoots (cone, o, d, false,
                    [&] (double t)
                    {
                        if (!(t > 0.0 && t < best.t))
                            return false;

                        const auto p = pointAlong (o, d, t);
                        if (!withinBand (cone, p.z))
                            return false;

                        const auto rho = std::sqrt (p.x * p.x + p.y * p.y);
                        const auto safeRho = std::max (rho, 1.0e-12);
                        Vec3 n{ p.x / safeRho, p.y / safeRho, -cone.k };
                        if (cone.descending)
                            n = { -n.x, -n.y, -n.z };

                        best = { t, normalised (n), false };
                        return true;
                    });
    }

    const auto capT = capRoot (solid, o, d, best.t);
    if (capT != best.t)
        best = { capT, { 0.0, 0.0, 1.0 }, true };

    return best;
}

double lightVisibility (const Solid& solid, Vec3 hitPoint, Vec3 normal, const Cone*& lastBlocker) noexcept
{
    static const auto rays = visibilityRays();
    const auto origin = pointAlong (hitPoint, normal, visibilityRayLift);
    const BandsAbove bands (solid, origin.z);

    int misses = 0;
    for (const auto& d : rays)
        if (!isBlocked (solid, bands, origin, d, lastBlocker))
            ++misses;

    return visibilityPerRay * misses;
}
} // namespace varevid::knob::graphite
