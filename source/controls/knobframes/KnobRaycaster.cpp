#include "controls/knobframes/KnobRaycaster.h"

#include "controls/knobframes/KnobShadingMath.h"
#include "controls/knobframes/ParallelFor.h"

#include <limits>
#include <optional>
#include <vector>

namespace varevid::knob
{
namespace
{
    //==============================================================================
    // Geometry: the knob is a stack of truncated cones about the z axis, seen straight down.

    struct ProfilePoint
    {
        double r, z;
    };

    using Profile = std::array<ProfilePoint, 15>;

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

    constexpr double capHeight = 0.935;
    constexpr double capRadius = 0.545;
    constexpr double missDistance = 1.0e9;

    const Profile& profilePoints (KnobProfile profile) noexcept
    {
        return profile == KnobProfile::lowDome ? lowDomeProfile : tallKnobProfile;
    }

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

    struct RayHit
    {
        double t = missDistance;
        Vec3 normal;
        bool onCap = false;
    };

    Vec3 pointAlong (Vec3 o, Vec3 d, double t) noexcept
    {
        return { o.x + t * d.x, o.y + t * d.y, o.z + t * d.z };
    }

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

    /** Nearest hit of a ray with the solid. */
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

    //==============================================================================
    // Lighting

    const Vec3 keyLight = normalised ({ 0.0, 0.9, 0.7 });
    const Vec3 halfVector = normalised ({ keyLight.x, keyLight.y, keyLight.z + 1.0 });
    const Vec3 fillLight = normalised ({ 0.25, -0.65, 0.95 });

    /** 25 rays in a small cone around the key light: the soft light visibility of a side hit. */
    std::array<Vec3, 25> visibilityRays()
    {
        std::array<Vec3, 25> rays{};
        size_t n = 0;
        for (int i = -2; i <= 2; ++i)
            for (int j = -2; j <= 2; ++j)
                rays[n++] = normalised ({ 0.045 * j, 0.9 + 0.045 * i, 0.7 });
        return rays;
    }

    /** The share of the visibility rays from a side hit that miss the knob. lastBlocker carries the
        band that blocked the last blocked ray from one call to the next. */
    double lightVisibility (const Solid& solid, Vec3 hitPoint, Vec3 normal, const Cone*& lastBlocker) noexcept
    {
        static const auto rays = visibilityRays();
        const auto origin = pointAlong (hitPoint, normal, 0.002);
        const BandsAbove bands (solid, origin.z);

        int misses = 0;
        for (const auto& d : rays)
            if (!isBlocked (solid, bands, origin, d, lastBlocker))
                ++misses;

        return 0.04 * misses;
    }

    //==============================================================================
    // Soft shadow: the knob's horizontal slices projected along the key light as soft discs,
    // plus a dark contact ring where the skirt meets the panel.

    struct ShadowDisc
    {
        double centreY, radius, softness, reciprocalSoftness;
    };

    std::vector<ShadowDisc> makeShadowDiscs (KnobProfile profile)
    {
        const auto& p = profilePoints (profile);
        std::vector<ShadowDisc> discs;

        for (size_t i = 1; i < p.size(); ++i)
        {
            for (int j = 0; j <= 4; ++j)
            {
                const auto q = j / 4.0;
                const auto z = (1.0 - q) * p[i - 1].z + q * p[i].z;
                const auto r = (1.0 - q) * p[i - 1].r + q * p[i].r;
                const auto h = 0.145 * z + 0.024;
                const ShadowDisc disc{ -z * 0.9 / 0.7, r, h, 1.0 / h };

                // Neighbouring segments share their end slice; the minimum does not need it twice.
                const auto same = [&] (const ShadowDisc& o) {
                    return o.centreY == disc.centreY && o.radius == disc.radius &&
                           o.softness == disc.softness;
                };
                if (std::none_of (discs.begin(), discs.end(), same))
                    discs.push_back (disc);
            }
        }

        return discs;
    }

    /** The shadow alpha at (x, y), where the least of (distance - radius) / softness over the discs
        is p: the disc shadow darkened by the contact ring. */
    double shadowOfDiscs (double p, double x, double y) noexcept
    {
        // Past 1.05 the ring's exp underflows to exactly 0 (its argument is below -745).
        const auto rho = std::sqrt (x * x + y * y);
        const auto beyondSkirt = std::max (rho - 1.0, 0.0);
        const auto contact = beyondSkirt > 1.05 ? 0.0 : 0.55 * gaussian (beyondSkirt, 0.038);
        return 1.0 - (1.0 - 0.29 * erfc (p)) * (1.0 - contact);
    }

    /** The shadow alpha at (x, y). The minimum does not depend on the order the discs are tried in,
        so the search starts with the disc that gave it at the previous point (nearest), which lets
        the bound skip most of the others; that disc's index is left in nearest. */
    double shadowAlpha (const std::vector<ShadowDisc>& discs, double x, double y, size_t& nearest) noexcept
    {
        // erfc saturates at exactly 2 at or below this, so the minimum needs no more precision.
        constexpr double fullShadow = -6.0;

        auto p = std::numeric_limits<double>::infinity();
        const auto xx = x * x;
        const auto first = std::min (nearest, discs.size() - 1);

        const auto tryDisc = [&] (size_t index)
        {
            const auto& disc = discs[index];
            const auto dy = y - disc.centreY;
            const auto squaredDistance = xx + dy * dy;

            // The disc lowers the minimum only if the distance to its centre is below reach. Tested on
            // squares with room for rounding, this skips most discs without a square root; the ones
            // left are worked out exactly.
            const auto reach = p * disc.softness + disc.radius;
            if (reach < -1.0e-9 || squaredDistance > reach * reach * (1.0 + 1.0e-6) + 1.0e-9)
                return;

            const auto value = (std::sqrt (squaredDistance) - disc.radius) / disc.softness;
            if (value < p)
            {
                p = value;
                nearest = index;
            }
        };

        tryDisc (first);
        for (size_t index = 0; index < discs.size() && p > fullShadow; ++index)
            if (index != first)
                tryDisc (index);

        return shadowOfDiscs (p, x, y);
    }

    double shadowAlpha (const std::vector<ShadowDisc>& discs, double x, double y) noexcept
    {
        size_t nearest = 0;
        return shadowAlpha (discs, x, y, nearest);
    }

    constexpr size_t maxShadowDiscs = 5 * (std::tuple_size_v<Profile> - 1);

    /** The discs that can give the least (distance - radius) / softness somewhere in the box
        x0..x1, y0..y1, in order of a lower bound of that value in the box. A disc that nowhere in
        the box comes below the most another disc reaches in it never gives the minimum, so leaving
        it out changes no sample's minimum. The slack is far more than the rounding of the bounds
        and of the samples' values (under 1e-13). */
    struct NearestDiscs
    {
        struct Entry
        {
            double lowerBound;
            const ShadowDisc* disc;
        };
        std::array<Entry, maxShadowDiscs> entries{};
        size_t count = 0;
        double upper = std::numeric_limits<double>::infinity(); // no sample's minimum is above it
        double nearestRho = 0.0, farthestRho = 0.0;             // of the box from the knob's axis

        NearestDiscs (const std::vector<ShadowDisc>& all, double x0, double x1, double y0, double y1)
        {
            constexpr double slack = 1.0e-9;
            // The centres lie on x = 0.
            const auto nearX = std::max ({ x0, -x1, 0.0 });
            const auto farX = std::max (std::abs (x0), std::abs (x1));
            const auto value = [] (const ShadowDisc& disc, double dx, double dy)
            { return (std::sqrt (dx * dx + dy * dy) - disc.radius) / disc.softness; };

            for (const auto& disc : all)
                upper = std::min (
                    upper, value (disc, farX,
                                  std::max (std::abs (y0 - disc.centreY), std::abs (y1 - disc.centreY))));

            for (const auto& disc : all)
            {
                const auto lower =
                    value (disc, nearX, std::max ({ y0 - disc.centreY, disc.centreY - y1, 0.0 }));
                if (lower - slack <= upper + slack)
                    entries[count++] = { lower - slack, &disc };
            }

            std::sort (entries.begin(), entries.begin() + (std::ptrdiff_t) count,
                       [] (const Entry& a, const Entry& b) { return a.lowerBound < b.lowerBound; });

            nearestRho = std::sqrt (nearX * nearX + square (std::max ({ y0, -y1, 0.0 })));
            farthestRho = std::sqrt (farX * farX + square (std::max (std::abs (y0), std::abs (y1))));
        }

        /** An alpha that gives every sample of the box the pixels its own alpha would, if there is
            one: under the knob, where the disc shadow is full (erfc is exactly 2 at or below -6)
            and the contact ring is at its peak, every sample has the same alpha; far out, where
            it stays below 0.0019, every pixel comes out 0, as from an alpha of 0. */
        std::optional<double> uniformAlpha() const noexcept
        {
            constexpr double slack = 1.0e-9;
            if (upper + slack <= -6.0 && farthestRho <= 1.0 - slack)
                return shadowOfDiscs (-6.0, 0.0, 0.0);

            // alpha = 1 - (1 - s) (1 - c) <= s + c, the disc shadow s and the ring c both falling
            // away from the knob; the bounds' error is far below the margin to half a step of
            // the byte, 1 / 510.
            const auto discShadow = 0.29 * erfc (entries[0].lowerBound);
            const auto ring = 0.55 * gaussian (std::max (nearestRho - 1.0, 0.0), 0.038);
            if (discShadow + ring < 0.0019)
                return 0.0;

            return std::nullopt;
        }

        /** The shadow alpha at a point of the box. The discs are tried in the order of their bounds,
            up to the first whose bound the minimum so far does not exceed. */
        double shadowAlpha (double x, double y) const noexcept
        {
            auto p = std::numeric_limits<double>::infinity();
            const auto xx = x * x;
            for (size_t k = 0; k < count && entries[k].lowerBound < p; ++k)
            {
                const auto& disc = *entries[k].disc;
                const auto dy = y - disc.centreY;
                const auto squaredDistance = xx + dy * dy;

                // The disc lowers the minimum only if the distance to its centre is below reach;
                // tested on squares with room for rounding, most are ruled out without a square root.
                const auto reach = p * disc.softness + disc.radius;
                if (reach < -1.0e-9 || squaredDistance > reach * reach * (1.0 + 1.0e-6) + 1.0e-9)
                    continue;

                p = std::min (p, (std::sqrt (squaredDistance) - disc.radius) / disc.softness);
            }
            return shadowOfDiscs (p, x, y);
        }
    };

    //==============================================================================
    // The sample grid: 2N x 2N rays, four per pixel.

    struct Rgb
    {
        double r = 0.0, g = 0.0, b = 0.0;
    };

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

    struct Sample
    {
        bool hit = false;
        bool onCap = false;
        double z = 0.0, rho = 0.0;
        ShadeInputs shade;
        double markerLight = 0.0;
        Rgb base;
        double shadowAlpha = 0.0;
    };

    double gridCoordinate (int index, int size, double extent) noexcept
    {
        // ((index + 0.5) / 2N * 2 - 1) * extent, written so that mirrored indices give exactly
        // opposite coordinates.
        return (index + 0.5 - size) / size * extent;
    }

    double gripWeight (double z) noexcept
    {
        return smooth01 ((z - 0.185) / 0.025) * smooth01 ((0.917 - z) / 0.018);
    }

    /** Brightness of a hit whose flute phase m (24 times its angle from the flutes) has the given
        sine and cosine; both are ignored outside the grip band. */
    double brightness (const ShadeInputs& s, double sinM, double cosM) noexcept
    {
        auto n = s.normal;

        if (s.gripWeight > 0.0)
        {
            const auto bump = sinM * 0.26 * s.gripWeight / s.rhoM;
            n.x += bump * s.y / s.rhoM;
            n.y += bump * (-s.x / s.rhoM);
            n = normalised (n);
        }

        const auto diffuse = clamp01 (dot (n, keyLight));
        const auto specular = pow40 (clamp01 (dot (n, halfVector)));
        const auto fill = clamp01 (dot (n, fillLight));

        auto v = (0.09 * specular + 0.091 * diffuse) * s.vis + (0.035 * fill + 0.066) * (0.42 * s.vis + 0.58);

        if (s.gripWeight > 0.0)
        {
            const auto valley = square (square (square ((1.0 - cosM) / 2.0)));
            v -= 0.021 * s.gripWeight * valley;
        }

        v += s.grain;
        for (const auto term : s.surfaceTerms)
            v += term;

        return v;
    }

    /** Brightness of a hit with the grip flutes turned to angle. */
    double brightness (const ShadeInputs& s, double angle) noexcept
    {
        if (s.gripWeight <= 0.0)
            return brightness (s, 0.0, 0.0);

        const auto m = 24.0 * (s.azimuth - angle);
        return brightness (s, std::sin (m), std::cos (m));
    }

    /** The flutes turned to a frame angle theta: the cosine and sine of 24 theta, from which each
        sample's flute phase 24 (azimuth - theta) follows by the angle-difference identities. */
    struct FluteTurn
    {
        double cos24, sin24;

        static FluteTurn of (double angle) noexcept
        {
            return { std::cos (24.0 * angle), std::sin (24.0 * angle) };
        }
    };

    Rgb tint (double v) noexcept
    {
        return { 0.94 * v, v, 0.995 * v };
    }

    double grainOf (double x, double y) noexcept
    {
        const auto h = 9277u * truncatedBits (6700.0 * y) - 1973u * truncatedBits (-6700.0 * x) + 209893173u;
        return grainOffset (mixGrain (h));
    }

    /** gaussian (d, width) without calling exp where it underflows to exactly 0 anyway (below -745.2),
        which is most of the knob for a narrow band. */
    double softBand (double d, double width) noexcept
    {
        const auto q = square (d / width);
        return q > 746.0 ? 0.0 : std::exp (-q);
    }

    std::array<double, 4> surfaceTermsOf (const Sample& s) noexcept
    {
        const auto& in = s.shade;
        if (s.onCap)
            return { 0.015 + 0.025 * gaussian (in.y - 0.23, 0.46) + 0.009 * in.y, 0.0, 0.0, 0.0 };

        const auto up = clamp01 (in.y / in.rhoM);
        const auto lip =
            s.z > 0.94 ? square (up * up * up) * gaussian (s.rho - 0.594, 0.012) * 0.34 * in.vis : 0.0;
        const auto bevel =
            s.z > 0.044 && s.z < 0.09 ? up * up * up * gaussian (s.rho - 0.985, 0.0085) * 0.28 * in.vis : 0.0;

        return { -0.009 * softBand (s.z - 0.18, 0.025), 0.0015 * std::sin (1700.0 * s.z), lip, bevel };
    }

    /** Where the ray straight down from (x, y) meets the knob, if it does. */
    struct SurfaceHit
    {
        bool hit = false, onCap = false;
        Vec3 point, normal;
    };

    SurfaceHit surfaceHitAt (const Solid& solid, double x, double y) noexcept
    {
        const Vec3 origin{ x, y, 4.0 }, down{ 0.0, 0.0, -1.0 };
        const auto hit = castRay (solid, origin, down);
        if (hit.t >= missDistance)
            return {};

        return { true, hit.onCap, pointAlong (origin, down, hit.t), hit.normal };
    }

    /** The hit of the ray straight down from (x, y) whose mirror image, from (-x, y), had mirror's.
        x enters castRay only as x * x, as x * 0 (a signed zero, which changes no sum it is added
        to; where the sum is itself 0 the band is upright and no root is taken) and as x + t * 0
        (= x, as x is never 0 on the grid), and the normal's x only as x / rho, so the two rays meet
        the knob at the same t in exactly mirrored points with exactly mirrored normals. */
    SurfaceHit mirroredHit (const Sample& mirror, double x, double y) noexcept
    {
        if (!mirror.hit)
            return {};

        const auto& n = mirror.shade.normal;
        return { true, mirror.onCap, { x, y, mirror.z }, { -n.x, n.y, n.z } };
    }

    /** Traces the sample at (x, y) into s. The knob, the visibility rays and the light's elevation
        are all mirror-symmetric about x = 0, and every step of the ray cast and the visibility test
        gives exactly mirrored results for mirrored inputs, so a sample whose mirror image (at -x)
        was already traced takes its hit and its light visibility from there. */
    void traceSample (Sample& s, const Solid& solid, const std::vector<ShadowDisc>& discs,
                      const KnobRenderSettings& settings, const Cone*& lastBlocker, double x, double y,
                      const Sample* mirror = nullptr)
    {
        s = {};
        s.shade.x = x;
        s.shade.y = y;

        if (settings.castShadow)
            s.shadowAlpha = shadowAlpha (discs, x, y);

        const auto hit = mirror != nullptr ? mirroredHit (*mirror, x, y) : surfaceHitAt (solid, x, y);
        if (!hit.hit)
            return;

        const auto p = hit.point;
        s.hit = true;
        s.onCap = hit.onCap;
        s.z = p.z;
        s.rho = std::sqrt (p.x * p.x + p.y * p.y);

        auto& in = s.shade;
        in.x = p.x;
        in.y = p.y;
        in.rhoM = std::max (s.rho, 0.001);
        in.normal = hit.normal;
        if (hit.onCap)
            in.vis = 1.0;
        else if (mirror != nullptr)
            in.vis = mirror->shade.vis;
        else
            in.vis = lightVisibility (solid, p, hit.normal, lastBlocker);
        in.gripWeight = settings.gripBand && !hit.onCap ? gripWeight (p.z) : 0.0;
        if (in.gripWeight > 0.0)
        {
            in.azimuth = std::atan2 (p.x, p.y);
            in.cos24 = std::cos (24.0 * in.azimuth);
            in.sin24 = std::sin (24.0 * in.azimuth);
        }
        in.grain = grainOf (p.x, p.y);
        in.surfaceTerms = surfaceTermsOf (s);

        s.markerLight = (0.82 + 0.15 * clamp01 (dot (hit.normal, keyLight))) * (0.6 * in.vis + 0.4);
        s.base = tint (brightness (in, settings.angle));
    }

    enum class Mirroring
    {
        reuse,      ///< the right half takes what it can from the left half's samples
        traceEvery, ///< every sample is traced on its own
    };

    /** Traces row t of the 2N x 2N samples into line. Mirrored columns have exactly opposite x. */
    void traceRow (const Solid& solid, const std::vector<ShadowDisc>& discs,
                   const KnobRenderSettings& settings, int imageSize, int row, Sample* line,
                   Mirroring mirroring = Mirroring::reuse)
    {
        const auto y = -gridCoordinate (row, imageSize, settings.viewExtent);
        const Cone* lastBlocker = nullptr;
        for (int column = 0; column < imageSize; ++column)
        {
            const auto x = gridCoordinate (column, imageSize, settings.viewExtent);
            traceSample (line[column], solid, discs, settings, lastBlocker, x, y);
            traceSample (line[2 * imageSize - 1 - column], solid, discs, settings, lastBlocker, -x, y,
                         mirroring == Mirroring::reuse ? line + column : nullptr);
        }
    }

    //==============================================================================
    // Per-frame shading: the flutes turn, and the engraved pointer and skirt marker are laid on top.

    constexpr Rgb grooveColour{ 0.016, 0.019, 0.02 };

    bool dependsOnAngle (const Sample& s) noexcept
    {
        // f (the distance along the pointer) never exceeds rho, so only these samples can be reached
        // by the pointer groove (f > 0.371) or the skirt marker (f > 0.804).
        return s.hit && (s.shade.gripWeight > 0.0 || (s.z > 0.92 && s.rho > 0.37) ||
                         (s.z > 0.07 && s.z < 0.139 && s.rho > 0.8));
    }

    /** A sample as the frames see it: compact, so that the frame loop stays in cache. */
    struct FrameSample
    {
        double x = 0.0, y = 0.0, z = 0.0;
        double markerLight = 0.0;
        Rgb base;
        double alpha = 0.0; // 1 for a hit, the shadow alpha for a miss
        int32_t grip = -1;  // index of the flute inputs of a sample in the grip band
        bool hit = false;
    };

    /** A sample in the grip band as the frames shade it: what its brightness needs apart from the
        flutes' angle, with the flute bump's direction and every per-sample factor worked out once. */
    struct FluteSample
    {
        Vec3 normal;
        double bumpX = 0.0, bumpY = 0.0; // the normal's change per unit of sin m
        double vis = 0.0, fillShade = 0.0, valleyDepth = 0.0;
        double cos24 = 0.0, sin24 = 0.0;
        double grain = 0.0;
        std::array<double, 4> surfaceTerms{};

        explicit FluteSample (const ShadeInputs& s)
            : normal (s.normal)
            , vis (s.vis)
            , fillShade (0.42 * s.vis + 0.58)
            , valleyDepth (0.021 * s.gripWeight)
            , cos24 (s.cos24)
            , sin24 (s.sin24)
            , grain (s.grain)
            , surfaceTerms (s.surfaceTerms)
        {
            const auto bump = 0.26 * s.gripWeight / s.rhoM;
            bumpX = bump * (s.y / s.rhoM);
            bumpY = bump * (-s.x / s.rhoM);
        }
    };

    /** The brightness of every grip sample with the flutes turned to a frame angle: the same terms
        as brightness (), worked out for two samples at a time (the last one twice when odd). */
    std::vector<double> fluteBrightness (const std::vector<FluteSample>& grips, FluteTurn turn)
    {
        using Pair = DoublePair;
        std::vector<double> result (grips.size());
        const auto all = [] (double v) { return Pair::all (v); };

        for (size_t i = 0; i < grips.size(); i += 2)
        {
            const auto& a = grips[i];
            const auto& b = grips[std::min (i + 1, grips.size() - 1)];
            const auto pair = [&a, &b] (auto field) { return Pair::of (field (a), field (b)); };

            const auto sin24 = pair ([] (const FluteSample& s) { return s.sin24; });
            const auto cos24 = pair ([] (const FluteSample& s) { return s.cos24; });
            const auto sinM = sin24 * all (turn.cos24) - cos24 * all (turn.sin24);
            const auto cosM = cos24 * all (turn.cos24) + sin24 * all (turn.sin24);

            auto nx = pair ([] (const FluteSample& s) { return s.normal.x; }) +
                      sinM * pair ([] (const FluteSample& s) { return s.bumpX; });
            auto ny = pair ([] (const FluteSample& s) { return s.normal.y; }) +
                      sinM * pair ([] (const FluteSample& s) { return s.bumpY; });
            auto nz = pair ([] (const FluteSample& s) { return s.normal.z; });
            const auto scale = all (1.0) / sqrt (atLeast (nx * nx + ny * ny + nz * nz, all (1.0e-12)));
            nx = nx * scale;
            ny = ny * scale;
            nz = nz * scale;

            // The key light and the highlight have no x component.
            const auto diffuse = clamp01 (ny * all (keyLight.y) + nz * all (keyLight.z));
            const auto specular = pow40 (clamp01 (ny * all (halfVector.y) + nz * all (halfVector.z)));
            const auto fill =
                clamp01 (nx * all (fillLight.x) + ny * all (fillLight.y) + nz * all (fillLight.z));

            const auto vis = pair ([] (const FluteSample& s) { return s.vis; });
            const auto fillShade = pair ([] (const FluteSample& s) { return s.fillShade; });
            auto v = (all (0.09) * specular + all (0.091) * diffuse) * vis +
                     (all (0.035) * fill + all (0.066)) * fillShade;

            const auto valley = (all (1.0) - cosM) / all (2.0);
            const auto valley2 = valley * valley, valley4 = valley2 * valley2;
            v = v - pair ([] (const FluteSample& s) { return s.valleyDepth; }) * (valley4 * valley4);
            v = v + pair ([] (const FluteSample& s) { return s.grain; });
            for (size_t t = 0; t < 4; ++t)
                v = v + Pair::of (a.surfaceTerms[t], b.surfaceTerms[t]);

            result[i] = v.first();
            if (i + 1 < grips.size())
                result[i + 1] = v.second();
        }

        return result;
    }

    struct FrameSamples
    {
        std::vector<FrameSample> samples; // four per pixel
        std::vector<FluteSample> grips;

        static FrameSample of (const Sample& s) noexcept
        {
            return {
                s.shade.x, s.shade.y, s.z, s.markerLight, s.base, s.hit ? 1.0 : s.shadowAlpha, -1, s.hit
            };
        }

        void add (const Sample& s)
        {
            auto f = of (s);
            if (s.hit && s.shade.gripWeight > 0.0)
            {
                f.grip = (int32_t) grips.size();
                grips.emplace_back (s.shade);
            }
            samples.push_back (f);
        }
    };

    Rgb frameShade (const FrameSample& s, const std::vector<double>& gripBrightness,
                    const KnobRenderSettings& settings, double cosA, double sinA)
    {
        auto c = s.grip >= 0 ? tint (gripBrightness[(size_t) s.grip]) : s.base;

        const auto f = s.y * cosA + s.x * sinA;
        const auto g = s.x * cosA - s.y * sinA;

        if (s.z > 0.92 && f > 0.371 && f < 0.623)
        {
            const auto halfWidth = 0.022 + 0.008 * clamp01 ((f - 0.39) / 0.18);
            const auto distance = f < 0.398 ? std::sqrt (square (f - 0.398) + g * g) : std::abs (g);
            const auto coverage = clamp01 ((halfWidth - distance) / 0.003);

            // Inside the groove (1 - 1) x + 1 groove is the groove's colour to the bit, whatever
            // the glint.
            if (coverage == 1.0)
            {
                c = grooveColour;
            }
            else
            {
                const auto glint = 0.045 * gaussian (std::abs (g) - halfWidth - 0.003, 0.003);
                const auto engrave = [&] (double channel, double groove)
                { return (1.0 - coverage) * clamp01 (channel + glint) + coverage * groove; };
                c = { engrave (c.r, grooveColour.r), engrave (c.g, grooveColour.g),
                      engrave (c.b, grooveColour.b) };
            }
        }

        if (s.z > 0.07 && s.z < 0.139 && f > 0.804 && f < 0.966)
        {
            const auto coverage = clamp01 ((f - 0.804) / 0.01) * clamp01 ((0.031 - std::abs (g)) / 0.004) *
                                  clamp01 ((0.966 - f) / 0.009);
            const auto& marker = settings.markerColour;
            const auto paint = [&] (double channel, double markerChannel)
            { return s.markerLight * markerChannel * coverage + (1.0 - coverage) * channel; };
            c = { paint (c.r, marker[0]), paint (c.g, marker[1]), paint (c.b, marker[2]) };
        }

        return c;
    }

    uint8_t toByte (double v) noexcept
    {
        return static_cast<uint8_t> (clamp01 (v) * 255.0 + 0.5);
    }

    /** Box-filters a pixel's four samples: hits are opaque, misses are black with their shadow alpha. */
    template <typename ShadeFn>
    juce::PixelARGB assemblePixel (const FrameSample* four, ShadeFn&& shade)
    {
        Rgb sum;
        double alphaSum = 0.0;

        for (int n = 0; n < 4; ++n)
        {
            const auto& s = four[n];
            if (s.hit)
            {
                const auto c = shade (s);
                sum = { sum.r + c.r, sum.g + c.g, sum.b + c.b };
            }
            alphaSum += s.alpha;
        }

        if (alphaSum == 0.0)
            return juce::PixelARGB (0, 0, 0, 0);

        // Four hits make an opaque pixel, where the mean is an exact quarter of the sum and
        // premultiplying changes nothing.
        if (alphaSum == 4.0)
            return juce::PixelARGB (255, toByte (sum.r * 0.25), toByte (sum.g * 0.25), toByte (sum.b * 0.25));

        // As juce::Colour would make it, premultiplied, without going through one.
        juce::PixelARGB pixel (toByte (alphaSum / 4.0), toByte (sum.r / alphaSum), toByte (sum.g / alphaSum),
                               toByte (sum.b / alphaSum));
        pixel.premultiply();
        return pixel;
    }

    juce::PixelARGB* pixelAt (juce::Image::BitmapData& bitmap, int x, int y) noexcept
    {
        return reinterpret_cast<juce::PixelARGB*> (bitmap.getPixelPointer (x, y));
    }

    juce::Image makeFrameImage (int size)
    {
        return juce::Image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    }

    bool inUnitRange (const Rgb& c) noexcept
    {
        const auto within = [] (double v) { return v >= 0.0 && v <= 1.0; };
        return within (c.r) && within (c.g) && within (c.b);
    }

    /** A sample that changes from frame to frame wherever the pointer is: its flutes turn, or the
        pointer's clamping would change its base shade wherever the pointer passes. */
    bool changesInEveryFrame (const Sample& s) noexcept
    {
        return s.hit && (s.shade.gripWeight > 0.0 || (s.z > 0.92 && s.rho > 0.37 && !inUnitRange (s.base)));
    }

    /** Pixels that change from frame to frame, with their four samples each, in the same order. */
    struct ChangingPixels
    {
        std::vector<juce::Point<int>> pixels;
        FrameSamples samples;
        std::vector<double> azimuths; // of the pixel centres, ascending, where they are sorted so

        void add (juce::Point<int> pixel, const std::array<const Sample*, 4>& four)
        {
            pixels.push_back (pixel);
            for (const auto* s : four)
                samples.add (*s);
        }

        /** A pixel none of whose samples is in the grip band. */
        void add (juce::Point<int> pixel, const std::array<FrameSample, 4>& four)
        {
            pixels.push_back (pixel);
            samples.samples.insert (samples.samples.end(), four.begin(), four.end());
        }

        /** Makes room for the pixels of one list of each of a number of parts. */
        template <typename Part>
        void reserveFor (const std::vector<Part>& parts, ChangingPixels Part::*list)
        {
            size_t numPixels = 0, numGrips = 0;
            for (const auto& part : parts)
            {
                numPixels += (part.*list).pixels.size();
                numGrips += (part.*list).samples.grips.size();
            }
            pixels.reserve (numPixels);
            samples.samples.reserve (4 * numPixels);
            samples.grips.reserve (numGrips);
        }

        void append (const ChangingPixels& other)
        {
            const auto gripsBefore = (int32_t) samples.grips.size();
            pixels.insert (pixels.end(), other.pixels.begin(), other.pixels.end());
            for (auto s : other.samples.samples)
            {
                if (s.grip >= 0)
                    s.grip += gripsBefore;
                samples.samples.push_back (s);
            }
            samples.grips.insert (samples.grips.end(), other.samples.grips.begin(),
                                  other.samples.grips.end());
        }
    };

    constexpr double pi = 3.14159265358979323846;

    /** The direction of a pixel's centre from the knob's axis: the sum of its samples' positions. */
    juce::Point<double> centreDirection (const std::array<const Sample*, 4>& four) noexcept
    {
        double x = 0.0, y = 0.0;
        for (const auto* s : four)
        {
            x += s->shade.x;
            y += s->shade.y;
        }
        return { x, y };
    }

    /** Where a pixel centre lies, in radians clockwise from straight up (-pi..pi). */
    double azimuthOf (juce::Point<double> centre) noexcept
    {
        return std::atan2 (centre.x, centre.y);
    }

    /** A bound from above on how far round the knob from its pixel's centre a hit sample of the
        pixel lies, which is all the frames' reach needs: the angle between two directions with a
        positive dot product is atan (cross / dot), which is at most cross / dot (by under 1e-6 here,
        a sample lying a quarter pixel from its pixel's centre well away from the axis). */
    double azimuthSpread (const std::array<const Sample*, 4>& four, juce::Point<double> centre) noexcept
    {
        double spread = 0.0;
        for (const auto* s : four)
        {
            if (!s->hit)
                continue;

            const auto dot = centre.x * s->shade.x + centre.y * s->shade.y;
            const auto cross = std::abs (centre.x * s->shade.y - centre.y * s->shade.x);
            spread = std::max (spread, dot > 0.0 ? cross / dot : pi);
        }
        return spread;
    }

    /** Where on the knob the engraved pointer or the skirt marker lies, along the frame's pointer
        (f) and across it (g), in the heights it is drawn at. Beyond |g| = across it does not change a
        sample: the marker's coverage is 0 from 0.031 on; the pointer's coverage is 0 beyond its
        half-width (at most 0.0301) and its edge glint underflows to exactly 0 more than 0.09 beyond
        that, or adds nothing to a channel much sooner (see engravingReach). */
    struct Zone
    {
        double zAbove, zBelow, alongFrom, alongTo, across;
        bool engraved; // the pointer, whose reach depends on how dark the samples are
    };

    constexpr Zone pointerZone{ 0.92, std::numeric_limits<double>::infinity(), 0.371, 0.623, 0.13, true };
    constexpr Zone markerZone{ 0.07, 0.139, 0.804, 0.966, 0.035, false };

    /** Whether the frame turned to (cosA, sinA) can change the sample through the zone's pointer or
        marker; f and g are worked out as the frame shade does. */
    bool zoneReaches (const Zone& zone, const FrameSample& s, double cosA, double sinA) noexcept
    {
        const auto f = s.y * cosA + s.x * sinA;
        const auto g = std::abs (s.x * cosA - s.y * sinA);
        return s.z > zone.zAbove && s.z < zone.zBelow && f > zone.alongFrom && f < zone.alongTo &&
               g < zone.across;
    }

    /** How far across the pointer its engraving can change the given samples. The glint
        0.045 exp (-q), q = ((|g| - C - 0.003) / 0.003)^2, leaves a channel c as it is once it is below
        half of c's last place, which is more than c 2^-54; asking for half of that leaves room for the
        rounding of the glint. */
    double engravingReach (const std::vector<FrameSample>& samples)
    {
        auto darkest = 1.0;
        for (const auto& s : samples)
            if (s.hit && s.z > pointerZone.zAbove)
                darkest = std::min ({ darkest, s.base.r, s.base.g, s.base.b });

        if (!(darkest > 0.0))
            return pointerZone.across;

        const auto q = std::log (0.09 / (darkest * 0x1p-54));
        return std::min (pointerZone.across, 0.0301 + 0.003 + 0.003 * std::sqrt (q) * 1.01 + 1.0e-6);
    }

    bool inPointerZone (const Sample& s) noexcept
    {
        return s.hit && s.z > 0.92 && s.rho > 0.37;
    }

    /** Pixels that some frames' pointer (or some frames' marker) reaches, sorted round the knob so
        that a frame finds those within reach of its angle by a search. */
    struct ReachablePixels
    {
        ChangingPixels pixels;
        Zone zone;
        double reach = 0.0; // no frame reaches a pixel whose centre lies further round than this

        explicit ReachablePixels (Zone zoneToUse)
            : zone (zoneToUse)
        {
        }

        bool reaches (const FrameSample& s, double cosA, double sinA) const noexcept
        {
            return zoneReaches (zone, s, cosA, sinA);
        }

        /** Adds a pixel that some frame reaches, at its place round the knob. */
        static void add (ChangingPixels& list, double& spread, juce::Point<int> pixel,
                         const std::array<const Sample*, 4>& four)
        {
            const auto centre = centreDirection (four);
            const auto azimuth = azimuthOf (centre);
            spread = std::max (spread, azimuthSpread (four, centre));
            list.add (pixel, { FrameSamples::of (*four[0]), FrameSamples::of (*four[1]),
                               FrameSamples::of (*four[2]), FrameSamples::of (*four[3]) });
            list.azimuths.push_back (azimuth);
        }

        /** Joins lists of pixels sorted round the knob; pixels at the same azimuth keep the order of
            the lists. spread is the largest of the lists' spreads. */
        void join (const std::vector<const ChangingPixels*>& lists, double spread)
        {
            struct Place
            {
                double azimuth;
                uint32_t list, index;
            };
            std::vector<Place> places;
            for (uint32_t l = 0; l < lists.size(); ++l)
                for (uint32_t i = 0; i < lists[l]->pixels.size(); ++i)
                    places.push_back ({ lists[l]->azimuths[i], l, i });
            std::stable_sort (places.begin(), places.end(),
                              [] (const Place& a, const Place& b) { return a.azimuth < b.azimuth; });

            pixels.pixels.reserve (places.size());
            pixels.samples.samples.reserve (4 * places.size());
            pixels.azimuths.reserve (places.size());
            for (const auto& place : places)
            {
                const auto& from = *lists[place.list];
                const auto* four = from.samples.samples.data() + 4 * (size_t) place.index;
                pixels.pixels.push_back (from.pixels[place.index]);
                pixels.samples.samples.insert (pixels.samples.samples.end(), four, four + 4);
                pixels.azimuths.push_back (place.azimuth);
            }
            // A sample within across of the pointer at f > alongFrom lies within this angle of it.
            if (zone.engraved)
                zone.across = engravingReach (pixels.samples.samples);
            reach = std::atan (zone.across / zone.alongFrom) + 1.0e-4 + spread + 1.0e-6;
        }
    };

    /** The flutes' phase 24 theta comes round every ten frames (24 x 15 degrees is a whole turn),
        so wherever only the flutes turn, frames ten apart look alike: the sines and cosines of their
        phases differ only in the last place, which moves a brightness by around 1e-17. */
    constexpr int flutePeriod = 10;

    /** A sample in the grip band, which nothing but the flutes changes (it lies below the pointer
        and above the marker), or a sample no frame changes. */
    bool onlyFlutesChange (const Sample& s) noexcept
    {
        return (s.hit && s.shade.gripWeight > 0.0) || !dependsOnAngle (s);
    }

    /** Every pixel looks as its base shade gives it in every frame, except where the flutes turn and
        where the pointer or the marker passes. The frames start from that picture with the flutes
        turned to their phase and redo only the pixels the pointer or the marker reaches in that
        frame, those where a flute meets the pointer's reach included. */
    struct RowOfPixels;

    struct StaticPart
    {
        juce::Image image;
        std::vector<RowOfPixels> rows;                 // what each row of pixels adds to the lists below
        ChangingPixels turning;                        // where a flute meets the pointer's reach
        ReachablePixels pointerReached{ pointerZone }; // redone in the frames whose pointer reaches them
        ReachablePixels markerReached{ markerZone };   // and whose marker does
        Zone turningZone = pointerZone;                // where the pointer changes the turning samples
        // The pixels in the grip band, alike in frames a flute period apart, stay in the rows: only
        // the pictures of the flute phases need them. The pictures turn the flutes of the turning
        // pixels too, and a frame redoes those its pointer reaches.

        static constexpr int numLists = 3;

        /** Gathers the rows' pixels into list 0..numLists-1 (the marker's, the pointer's, and those
            where a flute meets the pointer's reach); the lists can be gathered side by side. */
        void gather (int list);
    };

    /** What one row of pixels adds to the still picture's lists of pixels that change. */
    struct RowOfPixels
    {
        ChangingPixels fluting, turning, pointerReached, markerReached;
        double pointerSpread = 0.0, markerSpread = 0.0; // how far round a pixel's samples spread
    };

    void StaticPart::gather (int list)
    {
        const auto joinRows = [this] (ReachablePixels& joined, ChangingPixels RowOfPixels::*rowList,
                                      double RowOfPixels::*rowSpread)
        {
            std::vector<const ChangingPixels*> lists;
            double spread = 0.0;
            for (const auto& row : rows)
            {
                lists.push_back (&(row.*rowList));
                spread = std::max (spread, row.*rowSpread);
            }
            joined.join (lists, spread);
        };

        if (list == 0)
        {
            joinRows (markerReached, &RowOfPixels::markerReached, &RowOfPixels::markerSpread);
        }
        else if (list == 1)
        {
            joinRows (pointerReached, &RowOfPixels::pointerReached, &RowOfPixels::pointerSpread);
        }
        else
        {
            turning.reserveFor (rows, &RowOfPixels::turning);
            for (const auto& row : rows)
                turning.append (row.turning);

            // A sample whose base shade the pointer's clamping changes is changed wherever the
            // pointer passes, at any distance across it.
            const auto clamped =
                std::any_of (turning.samples.samples.begin(), turning.samples.samples.end(),
                             [] (const FrameSample& s)
                             { return s.hit && s.z > pointerZone.zAbove && !inUnitRange (s.base); });
            turningZone.across =
                clamped ? std::numeric_limits<double>::infinity() : engravingReach (turning.samples.samples);
        }
    }

    /** Puts a pixel of a row in the list where it changes, or into the still picture. */
    void sortPixel (juce::Image::BitmapData& still, RowOfPixels& row, juce::Point<int> pixel,
                    const std::array<const Sample*, 4>& four)
    {
        const auto any = [&four] (auto predicate)
        { return std::any_of (four.begin(), four.end(), [&] (const Sample* s) { return predicate (*s); }); };

        if (any (changesInEveryFrame))
        {
            const auto flutesOnly = std::all_of (four.begin(), four.end(),
                                                 [] (const Sample* s) { return onlyFlutesChange (*s); });
            (flutesOnly ? row.fluting : row.turning).add (pixel, four);
            return;
        }

        if (any (dependsOnAngle))
        {
            if (any (inPointerZone))
                ReachablePixels::add (row.pointerReached, row.pointerSpread, pixel, four);
            else
                ReachablePixels::add (row.markerReached, row.markerSpread, pixel, four);
        }

        const std::array<FrameSample, 4> samples{ FrameSamples::of (*four[0]), FrameSamples::of (*four[1]),
                                                  FrameSamples::of (*four[2]), FrameSamples::of (*four[3]) };
        pixelAt (still, pixel.x, pixel.y)
            ->set (assemblePixel (samples.data(), [] (const FrameSample& s) { return s.base; }));
    }

    /** Traces the samples a row of pixels at a time, each row's two rows of samples kept only while
        its pixels are sorted into the row's lists. */
    StaticPart renderStaticPart (const KnobRenderSettings& settings, int size, int numThreads)
    {
        const auto solid = makeSolid (settings.profile);
        const auto discs =
            settings.castShadow ? makeShadowDiscs (settings.profile) : std::vector<ShadowDisc>{};

        StaticPart part{ makeFrameImage (size), std::vector<RowOfPixels> ((size_t) size), {} };
        juce::Image::BitmapData bitmap (part.image, juce::Image::BitmapData::writeOnly);
        auto& rows = part.rows;
        std::vector<std::vector<Sample>> scratch ((size_t) std::max (numThreads, 1));
        const auto samplesPerRow = 2 * size;

        parallelFor (
            size, numThreads,
            [&] (int py, int worker)
            {
                auto& lines = scratch[(size_t) worker];
                lines.resize (2 * (size_t) samplesPerRow);
                traceRow (solid, discs, settings, size, 2 * py, lines.data());
                traceRow (solid, discs, settings, size, 2 * py + 1, lines.data() + samplesPerRow);

                for (int px = 0; px < size; ++px)
                {
                    const auto* upper = lines.data() + 2 * px;
                    const auto* lower = upper + samplesPerRow;
                    sortPixel (bitmap, rows[(size_t) py], { px, py }, { upper, upper + 1, lower, lower + 1 });
                }
            });

        return part;
    }

    constexpr auto everyPixel = [] (const FrameSample&, double, double) { return true; };

    /** Shades the pixels begin..end of a list again for the frame turned to angle, those with a
        sample for which reaches (sample, cos angle, sin angle) holds. */
    template <typename Reaches>
    void redoPixels (juce::Image::BitmapData& bitmap, const ChangingPixels& changing, size_t begin,
                     size_t end, const KnobRenderSettings& settings, double angle, Reaches&& reaches)
    {
        const auto cosA = std::cos (angle), sinA = std::sin (angle);
        const auto& all = changing.samples;
        const auto gripBrightness = fluteBrightness (all.grips, FluteTurn::of (angle));
        const auto shade = [&] (const FrameSample& s)
        { return frameShade (s, gripBrightness, settings, cosA, sinA); };

        for (auto i = begin; i < end; ++i)
        {
            const auto* four = all.samples.data() + 4 * i;
            if (std::any_of (four, four + 4, [&] (const FrameSample& s) { return reaches (s, cosA, sinA); }))
                pixelAt (bitmap, changing.pixels[i].x, changing.pixels[i].y)
                    ->set (assemblePixel (four, shade));
        }
    }

    /** Turns the flutes of every row's pixels in the grip band, and of those where a flute meets the
        pointer's reach, to angle. */
    void redoFluting (juce::Image& frame, const std::vector<RowOfPixels>& rows, double angle)
    {
        juce::Image::BitmapData bitmap (frame, juce::Image::BitmapData::readWrite);
        const auto turn = FluteTurn::of (angle);

        for (const auto& row : rows)
        {
            for (const auto* list : { &row.fluting, &row.turning })
            {
                if (list->pixels.empty())
                    continue;

                // Neither the pointer nor the marker: the frames lay them on where they reach.
                const auto gripBrightness = fluteBrightness (list->samples.grips, turn);
                const auto shade = [&] (const FrameSample& s)
                { return s.grip >= 0 ? tint (gripBrightness[(size_t) s.grip]) : s.base; };

                for (size_t i = 0; i < list->pixels.size(); ++i)
                    pixelAt (bitmap, list->pixels[i].x, list->pixels[i].y)
                        ->set (assemblePixel (list->samples.samples.data() + 4 * i, shade));
            }
        }
    }

    /** Redoes the turning pixels that the frame's pointer or marker reaches, turning only their
        flutes; the frame's flute phase picture shows the others as the frame would. */
    void redoTurning (juce::Image::BitmapData& bitmap, const StaticPart& part,
                      const KnobRenderSettings& settings, double angle)
    {
        const auto cosA = std::cos (angle), sinA = std::sin (angle);
        const auto reaches = [&] (const FrameSample& s)
        { return zoneReaches (part.turningZone, s, cosA, sinA) || zoneReaches (markerZone, s, cosA, sinA); };

        const auto& all = part.turning.samples;
        ChangingPixels reached;
        for (size_t i = 0; i < part.turning.pixels.size(); ++i)
        {
            const auto* four = all.samples.data() + 4 * i;
            if (std::none_of (four, four + 4, reaches))
                continue;

            reached.pixels.push_back (part.turning.pixels[i]);
            for (auto sample : std::array<FrameSample, 4>{ four[0], four[1], four[2], four[3] })
            {
                if (sample.grip >= 0)
                {
                    reached.samples.grips.push_back (all.grips[(size_t) sample.grip]);
                    sample.grip = (int32_t) reached.samples.grips.size() - 1;
                }
                reached.samples.samples.push_back (sample);
            }
        }

        if (!reached.pixels.empty())
            redoPixels (bitmap, reached, 0, reached.pixels.size(), settings, angle, everyPixel);
    }

    /** Redoes the pixels within reach of the frame angle that the pointer or the marker reaches, the
        window of azimuths wrapping round at -pi and pi. */
    void redoWithinReach (juce::Image::BitmapData& bitmap, const ReachablePixels& reachable,
                          const KnobRenderSettings& settings, double angle)
    {
        const auto& azimuths = reachable.pixels.azimuths;
        const auto redoBetween = [&] (double from, double to)
        {
            const auto begin = std::lower_bound (azimuths.begin(), azimuths.end(), from) - azimuths.begin();
            const auto end = std::upper_bound (azimuths.begin(), azimuths.end(), to) - azimuths.begin();
            if (begin < end)
                redoPixels (bitmap, reachable.pixels, (size_t) begin, (size_t) end, settings, angle,
                            [&reachable] (const FrameSample& s, double cosA, double sinA)
                            { return reachable.reaches (s, cosA, sinA); });
        };

        const auto from = angle - reachable.reach, to = angle + reachable.reach;
        redoBetween (std::max (from, -pi), std::min (to, pi));
        if (from < -pi)
            redoBetween (from + 2.0 * pi, pi);
        if (to > pi)
            redoBetween (-pi, to - 2.0 * pi);
    }

    /** Lays the pointer and the marker on a frame that starts as its flute phase's picture. */
    void renderFrame (juce::Image& frame, const StaticPart& part, const KnobRenderSettings& settings,
                      double angle)
    {
        juce::Image::BitmapData bitmap (frame, juce::Image::BitmapData::readWrite);
        redoTurning (bitmap, part, settings, angle);

        for (const auto* reachable : { &part.pointerReached, &part.markerReached })
            redoWithinReach (bitmap, *reachable, settings, angle);
    }
} // namespace

int graphiteFrameSize (int requestedSize) noexcept
{
    return juce::jlimit (32, 384, requestedSize);
}

FrameBank renderGraphiteKnobBank (int requestedSize, int numThreads)
{
    const auto size = graphiteFrameSize (requestedSize);
    const KnobRenderSettings settings;

    auto part = renderStaticPart (settings, size, numThreads);

    // The still picture with the flutes turned to each phase, as the first frames of a period see
    // them. The phases need only the rows' pixels in the grip band, so they are made while the lists
    // the frames search are gathered from the rows, which take longer and go first.
    std::array<juce::Image, flutePeriod> phases;
    parallelFor (StaticPart::numLists + flutePeriod, numThreads,
                 [&] (int task, int)
                 {
                     if (task < StaticPart::numLists)
                     {
                         part.gather (task);
                         return;
                     }

                     const auto k = task - StaticPart::numLists;
                     auto& phase = phases[(size_t) k];
                     phase = part.image.createCopy();
                     redoFluting (phase, part.rows, FrameBank::angleOfFrame (k));
                 });

    // The frames need the rows no more; their memory goes back for the frames to use.
    part.rows = {};

    // Each frame starts as a copy of its phase's picture (a software image, like it), made by the
    // thread that renders the frame; the frames of the first period are the phases' pictures
    // themselves, finished once every later frame has been copied.
    FrameBank bank;
    bank.frames.resize (FrameBank::numFrames);

    parallelFor (FrameBank::numFrames - flutePeriod, numThreads,
                 [&] (int later, int)
                 {
                     const auto k = flutePeriod + later;
                     auto& frame = bank.frames[(size_t) k];
                     frame = phases[(size_t) (k % flutePeriod)].createCopy();
                     renderFrame (frame, part, settings, FrameBank::angleOfFrame (k));
                 });

    parallelFor (flutePeriod, numThreads,
                 [&] (int k, int)
                 {
                     auto& frame = bank.frames[(size_t) k];
                     frame = std::move (phases[(size_t) k]);
                     renderFrame (frame, part, settings, FrameBank::angleOfFrame (k));
                 });

    return bank;
}

juce::Image renderGraphiteKnobFrame (int requestedSize, double angle)
{
    const auto size = graphiteFrameSize (requestedSize);
    const KnobRenderSettings settings;
    const auto solid = makeSolid (settings.profile);

    auto frame = makeFrameImage (size);
    juce::Image::BitmapData bitmap (frame, juce::Image::BitmapData::writeOnly);
    std::vector<Sample> lines (4 * (size_t) size);
    const auto samplesPerRow = 2 * size;

    for (int py = 0; py < size; ++py)
    {
        traceRow (solid, {}, settings, size, 2 * py, lines.data(), Mirroring::traceEvery);
        traceRow (solid, {}, settings, size, 2 * py + 1, lines.data() + samplesPerRow, Mirroring::traceEvery);

        ChangingPixels row;
        for (int px = 0; px < size; ++px)
        {
            const auto* upper = lines.data() + 2 * px;
            const auto* lower = upper + samplesPerRow;
            row.add ({ px, py }, { upper, upper + 1, lower, lower + 1 });
        }
        redoPixels (bitmap, row, 0, row.pixels.size(), settings, angle, everyPixel);
    }

    return frame;
}

double knobShadowAlphaAt (KnobProfile profile, double x, double y)
{
    static const std::array<std::vector<ShadowDisc>, 2> discs{ makeShadowDiscs (KnobProfile::tallKnob),
                                                               makeShadowDiscs (KnobProfile::lowDome) };
    return shadowAlpha (discs[profile == KnobProfile::lowDome ? 1 : 0], x, y);
}

juce::Image renderKnobShadowImage (KnobProfile profile, int numThreads)
{
    constexpr int size = 384;
    constexpr int samplesPerSide = 2 * size;
    constexpr double viewExtent = 2.25;
    constexpr int blockSide = 8; // samples; a band of blocks makes four rows of pixels

    // The shadow is a function of the screen position alone, and mirror-symmetric about the
    // vertical axis; only the profile enters it.
    const auto discs = makeShadowDiscs (profile);
    jassert (discs.size() <= maxShadowDiscs);
    const auto coordinate = [] (int index) { return gridCoordinate (index, size, viewExtent); };

    // A band's samples are averaged into pixels as soon as they are known, so each thread keeps only
    // its current band's: a few kilobytes that stay in cache, where the whole image's samples would be
    // megabytes of fresh pages.
    std::vector<std::vector<double>> bands ((size_t) std::max (numThreads, 1),
                                            std::vector<double> ((size_t) blockSide * samplesPerSide));

    // Not cleared when made: every pixel is written below.
    juce::Image image (juce::Image::ARGB, size, size, false, juce::SoftwareImageType());
    juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

    parallelFor (samplesPerSide / blockSide, numThreads,
                 [&] (int band, int worker)
                 {
                     const auto firstRow = band * blockSide, endRow = firstRow + blockSide;
                     const auto top = -coordinate (firstRow), bottom = -coordinate (endRow - 1);
                     auto* const alpha = bands[(size_t) worker].data();
                     const auto at = [alpha, firstRow] (int row, int column) -> double&
                     { return alpha[(size_t) (row - firstRow) * samplesPerSide + (size_t) column]; };

                     for (int firstColumn = 0; firstColumn < size; firstColumn += blockSide)
                     {
                         const auto endColumn = firstColumn + blockSide;
                         const NearestDiscs nearest (discs, coordinate (firstColumn),
                                                     coordinate (endColumn - 1), bottom, top);
                         const auto uniform = nearest.uniformAlpha();
                         for (int row = firstRow; row < endRow; ++row)
                             for (int column = firstColumn; column < endColumn; ++column)
                                 at (row, samplesPerSide - 1 - column) = at (row, column) =
                                     uniform ? *uniform
                                             : nearest.shadowAlpha (coordinate (column), -coordinate (row));
                     }

                     for (int py = firstRow / 2; py < endRow / 2; ++py)
                     {
                         for (int px = 0; px < size; ++px)
                         {
                             const auto mean = (at (2 * py, 2 * px) + at (2 * py, 2 * px + 1) +
                                                at (2 * py + 1, 2 * px) + at (2 * py + 1, 2 * px + 1)) /
                                               4.0;
                             pixelAt (bitmap, px, py)
                                 ->set (juce::Colours::black.withAlpha ((float) mean).getPixelARGB());
                         }
                     }
                 });

    return image;
}
} // namespace varevid::knob
