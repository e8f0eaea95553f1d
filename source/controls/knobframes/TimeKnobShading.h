#pragma once

#include "controls/knobframes/TimeKnobScreenSamples.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// A time-knob frame's samples shaded in double precision, and its pixels. Part of the time-knob
// renderer (TimeKnobRenderer.cpp), which alone includes it.
namespace varevid::knob::timeknob
{
//==============================================================================
// One frame.

struct Rotation
{
    double cosA, sinA;

    double u (double x, double y) const noexcept { return x * cosA - y * sinA; }
    double v (double x, double y) const noexcept { return x * sinA + y * cosA; }
};

/** A frame angle, with its tenfold cosine and sine for the lobes. */
struct FrameTurn
{
    Rotation rot;
    double cos10, sin10;

    static FrameTurn of (double angle) noexcept
    {
        return { { std::cos (angle), std::sin (angle) }, std::cos (10.0 * angle), std::sin (10.0 * angle) };
    }
};

/** The grain of a sample and of its mirror image (at -u, v), before mixing. Truncation towards
    zero is odd, so the mirror image's cell across is exactly the negated one. */
struct GrainPair
{
    uint32_t turned, mirrored;
};

inline GrainPair grainHashes (double u, double v) noexcept
{
    const auto across = truncatedBits (-6700.0 * u);
    const auto along = (19000u - truncatedBits (-6700.0 * v)) * 9277u;
    return { (17000u - across) * 1973u + 89173u + along, (17000u + across) * 1973u + 89173u + along };
}

/** A sample's value once the pointer line is laid over it, clamped. */
inline DoublePair withPointer (double u, double v, DoublePair lit, double vis) noexcept
{
    using namespace pointerLine;
    if (!(v > from && v < to && std::abs (u) < halfWidth))
        return clamp01 (lit);

    const auto pointer = clamp01 ((to - v) / endSoftness) * clamp01 ((v - from) / endSoftness) *
                         clamp01 ((halfWidth - std::abs (u)) / sideSoftness);
    return clamp01 (lit * DoublePair::all (1.0 - pointer) +
                    DoublePair::all ((lightPerVisibility * vis + lightInShadow) * brightness * pointer));
}

/** The summed sample values of a pixel in a frame turned by theta and, at the same time, of its
    mirror image (the pixel at the mirrored column) in the frame turned by -theta.

    The knob and its map are mirror-symmetric about the vertical axis, and the screen samples are
    too, so the mirrored frame at (-x, y) reads the map at (-u, v): the mirrored normal. Its lighting
    differs only in the fill light, which comes from the side, and in the grain, which is not
    symmetric; the visibility, the key light, its highlight and the groove are the same. */
struct PairSums
{
    double turned = 0.0, mirrored = 0.0;
};

inline PairSums sumOfSampleValues (const HeightMap& map, const KnobSamples& samples, size_t first, int count,
                                   const FrameTurn& turn, double vis) noexcept
{
    // Only the first count entries are used: left uninitialised, they cost nothing to set up.
    std::array<double, 4> u, v, mapX, mapY, mapZ, lit, litMirrored;
    const auto rot = turn.rot;

    for (int i = 0; i < count; ++i)
    {
        const auto k = first + (size_t) i;
        const auto x = samples.x[k], y = samples.y[k];
        u[(size_t) i] = rot.u (x, y);
        v[(size_t) i] = rot.v (x, y);
        const auto m = map.sample<true> (u[(size_t) i], v[(size_t) i]);
        mapX[(size_t) i] = m.nx;
        mapY[(size_t) i] = m.ny;
        mapZ[(size_t) i] = m.nz;
    }

    // The lighting, two samples at a time (the second of an odd count done twice).
    using Pair = DoublePair;
    const auto cosA = Pair::all (rot.cosA), sinA = Pair::all (rot.sinA);
    const auto visibility = Pair::all (vis), dim = Pair::all (lighting::fillShade (vis));

    for (int i = 0; i < count; i += 2)
    {
        const auto j = (size_t) i, next = (size_t) std::min (i + 1, count - 1);
        const auto pairOf = [j, next] (const std::array<double, 4>& a) { return Pair::of (a[j], a[next]); };
        const auto mx = pairOf (mapX), my = pairOf (mapY);

        // The map normal turned back to the screen, normalised.
        auto nx = mx * cosA + my * sinA, ny = my * cosA - mx * sinA, nz = pairOf (mapZ);
        const auto scale =
            Pair::all (1.0) / sqrt (atLeast (nx * nx + ny * ny + nz * nz, Pair::all (1.0e-12)));
        nx = nx * scale;
        ny = ny * scale;
        nz = nz * scale;

        // The key light and the highlight lie in the vertical plane of the screen's y axis, so
        // their x terms are (signed) zeros that add nothing.
        const auto diffuse = ny * Pair::all (keyLight.y) + nz * Pair::all (keyLight.z);
        const auto highlight = ny * Pair::all (halfVector.y) + nz * Pair::all (halfVector.z);
        const auto key = Pair::all (lighting::diffuseWeight) * clamp01 (diffuse) +
                         Pair::all (lighting::specularWeight) * pow40 (clamp01 (highlight));
        const auto common = key * visibility;

        // The mirrored normal has the opposite x: the same products, one negated.
        const auto fillX = nx * Pair::all (fillLight.x), fillY = ny * Pair::all (fillLight.y),
                   fillZ = nz * Pair::all (fillLight.z);
        const auto shade = [&] (Pair fill)
        {
            return (Pair::all (lighting::fillWeight) * clamp01 (fill) + Pair::all (lighting::ambient)) * dim +
                   common;
        };
        const auto turned = shade (fillX + fillY + fillZ), mirrored = shade (-fillX + fillY + fillZ);

        lit[j] = turned.first();
        litMirrored[j] = mirrored.first();
        lit[next] = turned.second();
        litMirrored[next] = mirrored.second();
    }

    PairSums sums;
    for (int i = 0; i < count; ++i)
    {
        const auto k = first + (size_t) i;
        const auto ui = u[(size_t) i], vi = v[(size_t) i];
        const auto litTurned = lit[(size_t) i], litOther = litMirrored[(size_t) i];

        // A turning groove darker than half a unit in the last place of the brightness would
        // leave it unchanged, so it is worked out only where its bound says it might not.
        auto groove = samples.groove[k], grooveMirrored = groove;
        if (samples.grooveTurns[k] != 0)
        {
            const auto bound = samples.grooveBound[k];
            const auto absorbed = bound < litTurned * 0x1p-54, absorbedMirrored = bound < litOther * 0x1p-54;
            if (!absorbed || !absorbedMirrored)
            {
                const auto c =
                    0.5 * (samples.lobeCos[k] * turn.cos10 + samples.lobeSin[k] * turn.sin10) + 0.5;
                const auto turning = grooveOf (scallopedRadius (samples.r[k], c));
                groove = absorbed ? 0.0 : turning;
                grooveMirrored = absorbedMirrored ? 0.0 : turning;
            }
            else
            {
                groove = grooveMirrored = 0.0;
            }
        }

        // The rest is the same for both frames but for the grain: the two ride side by side.
        auto b = Pair::of (litTurned, litOther) - Pair::of (groove, grooveMirrored);
        b = b + Pair::all (samples.innerSheen[k]);
        b = b + Pair::all (samples.rimLight[k] * vis * rimBrightness);
        const auto grain = grainHashes (ui, vi);
        const auto values = withPointer (ui, vi, b + grainOffsets (grain.turned, grain.mirrored), vis);
        sums.turned += values.first();
        sums.mirrored += values.second();
    }

    return sums;
}

inline uint8_t toByte (double v) noexcept
{
    return static_cast<uint8_t> (clamp01 (v) * 255.0 + 0.5);
}

inline juce::PixelARGB pixelOf (double sum, int covered) noexcept
{
    // Most pixels are covered by all four samples: opaque, where premultiplying changes nothing
    // and the mean is an exact quarter of the sum.
    if (covered == 4)
    {
        const auto a = sum * 0.25;
        return juce::PixelARGB (255, toByte (lighting::redShare * a), toByte (a),
                                toByte (lighting::blueShare * a));
    }

    // As juce::Colour would make it, premultiplied, without going through one.
    const auto a = sum / covered;
    juce::PixelARGB pixel (toByte (covered / 4.0), toByte (lighting::redShare * a), toByte (a),
                           toByte (lighting::blueShare * a));
    pixel.premultiply();
    return pixel;
}
} // namespace varevid::knob::timeknob
