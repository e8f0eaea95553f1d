#include "controls/knobframes/GraphiteLighting.h"

#include <cmath>

namespace varevid::knob::graphite
{
using namespace lighting;

namespace
{
    /** The grip band: its weight rises from 0 to 1 over gripRise above gripBottom and falls back
        over gripFall below gripTop, on the knob's tapered body. */
    constexpr double gripBottom = 0.185, gripRise = 0.025;
    constexpr double gripTop = 0.917, gripFall = 0.018;

    /** The lip round the recessed top: lit along its upper edge, above lipHeight, at lipRadius. */
    constexpr double lipHeight = 0.94, lipRadius = 0.594;

    /** The bevel where the skirt steps up, between these heights, at bevelRadius. */
    constexpr double bevelBottom = 0.044, bevelTop = 0.09, bevelRadius = 0.985;

    /** The shoulder where the body meets the step: a dark ring at this height. */
    constexpr double shoulderHeight = 0.18;

    /** Brightness of a hit whose flute phase m has the given sine and cosine; both are ignored
        outside the grip band. */
    double brightness (const ShadeInputs& s, double sinM, double cosM) noexcept
    {
        auto n = s.normal;

        if (s.gripWeight > 0.0)
        {
            const auto bump = sinM * fluteBump * s.gripWeight / s.rhoM;
            n.x += bump * s.y / s.rhoM;
            n.y += bump * (-s.x / s.rhoM);
            n = normalised (n);
        }

        const auto diffuse = clamp01 (dot (n, keyLight));
        const auto specular = pow40 (clamp01 (dot (n, halfVector)));
        const auto fill = clamp01 (dot (n, fillLight));

        auto v = (specularWeight * specular + diffuseWeight * diffuse) * s.vis +
                 (fillWeight * fill + ambient) * fillShade (s.vis);

        if (s.gripWeight > 0.0)
        {
            const auto valley = square (square (square ((1.0 - cosM) / 2.0)));
            v -= fluteValleyDepth * s.gripWeight * valley;
        }

        v += s.grain;
        for (const auto term : s.surfaceTerms)
            v += term;

        return v;
    }

    /** gaussian (d, width) without calling exp where it underflows to exactly 0 anyway (below
        -745.2), which is most of the knob for a narrow band. */
    double softBand (double d, double width) noexcept
    {
        const auto q = square (d / width);
        return q > 746.0 ? 0.0 : std::exp (-q);
    }
} // namespace

double gripWeight (double z) noexcept
{
    return smooth01 ((z - gripBottom) / gripRise) * smooth01 ((gripTop - z) / gripFall);
}

double brightness (const ShadeInputs& s, double angle) noexcept
{
    if (s.gripWeight <= 0.0)
        return brightness (s, 0.0, 0.0);

    const auto m = numFlutes * (s.azimuth - angle);
    return brightness (s, std::sin (m), std::cos (m));
}

double grainOf (double x, double y) noexcept
{
    const auto h = 9277u * truncatedBits (6700.0 * y) - 1973u * truncatedBits (-6700.0 * x) + 209893173u;
    return grainOffset (mixGrain (h));
}

std::array<double, 4> surfaceTermsOf (const ShadeInputs& in, bool onCap, double z, double rho) noexcept
{
    // The cap's sheen is brightest a little above its centre, towards the light.
    if (onCap)
        return { 0.015 + 0.025 * gaussian (in.y - 0.23, 0.46) + 0.009 * in.y, 0.0, 0.0, 0.0 };

    // How much the surface faces up the image, towards the light.
    const auto up = clamp01 (in.y / in.rhoM);
    const auto lip =
        z > lipHeight ? square (up * up * up) * gaussian (rho - lipRadius, 0.012) * 0.34 * in.vis : 0.0;
    const auto bevel = z > bevelBottom && z < bevelTop
                           ? up * up * up * gaussian (rho - bevelRadius, 0.0085) * 0.28 * in.vis
                           : 0.0;

    return { -0.009 * softBand (z - shoulderHeight, 0.025), 0.0015 * std::sin (1700.0 * z), lip, bevel };
}

double markerLightOf (Vec3 normal, double vis) noexcept
{
    return (0.82 + 0.15 * clamp01 (dot (normal, keyLight))) * (0.6 * vis + 0.4);
}
} // namespace varevid::knob::graphite
