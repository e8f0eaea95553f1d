#include "controls/knobframes/GraphiteSamples.h"

#include <algorithm>
#include <cmath>

namespace varevid::knob::graphite
{
namespace
{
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
            in.cos24 = std::cos (numFlutes * in.azimuth);
            in.sin24 = std::sin (numFlutes * in.azimuth);
        }
        in.grain = grainOf (p.x, p.y);
        in.surfaceTerms = surfaceTermsOf (in, s.onCap, s.z, s.rho);

        s.markerLight = markerLightOf (hit.normal, in.vis);
        s.base = tint (brightness (in, settings.angle));
    }
} // namespace

/** Traces row t of the 2N x 2N samples into line. Mirrored columns have exactly opposite x. */
void traceRow (const Solid& solid, const std::vector<ShadowDisc>& discs, const KnobRenderSettings& settings,
               int imageSize, int row, Sample* line, Mirroring mirroring)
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
} // namespace varevid::knob::graphite
