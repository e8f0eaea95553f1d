#pragma once

#include "controls/knobframes/KnobLighting.h"
#include "controls/knobframes/KnobSimd.h"
#include "controls/knobframes/TimeKnobScreenSamples.h"

// The time knob's single-precision shading, written once over the lanes of KnobSimd.h: SSE2 shades
// the four samples of a pixel side by side (TimeKnobSinglePrecision.h), AVX2 the eight of two
// pixels (TimeKnobSinglePrecisionAvx2.h). What differs between them is only where the lanes come
// from and how a pixel's lanes are summed; every value a lane holds is formed here, by the same
// operations in the same order, so the error bounds worked out for it hold at either width. Part
// of the time-knob renderer (TimeKnobRenderer.cpp), which alone includes it.
//
// The functions take their lanes by reference: an AVX2 register passed by value to a function not
// compiled for AVX2 would change the calling convention.
namespace varevid::knob::timeknob
{
#if VAREVID_KNOB_SSE2
/** A light's direction rounded to single precision once, rather than for every pixel. */
struct SingleLight
{
    float x, y, z;

    static SingleLight of (const Vec3& light) noexcept
    {
        return { (float) light.x, (float) light.y, (float) light.z };
    }
};

inline const SingleLight singleHalfVector = SingleLight::of (lighting::halfVector);
inline const SingleLight singleKeyLight = SingleLight::of (lighting::keyLight);
inline const SingleLight singleFillLight = SingleLight::of (lighting::fillLight);

/** Screen points turned into the knob's frame, in double precision (the grain truncates them). */
template <typename Doubles>
struct KnobPoints
{
    Doubles u, v;
};

template <typename Doubles>
forcedinline KnobPoints<Doubles> turnedIntoKnob (const Doubles& x, const Doubles& y, const Doubles& cosA,
                                                 const Doubles& sinA) noexcept
{
    return { x * cosA - y * sinA, x * sinA + y * cosA };
}

/** One bit per lane (lane 0 lowest): whether the point lies on the pointer line, whose samples the
    single-precision shading leaves to double precision. */
template <typename Doubles>
forcedinline int lanesOnPointer (const KnobPoints<Doubles>& p) noexcept
{
    return lanesBetween (p.v, pointerLine::from, pointerLine::to) &
           lanesBelow (abs (p.u), pointerLine::halfWidth);
}

template <typename Floats>
struct GrainLanes
{
    Floats turned, mirrored;
};

/** grainOffset (mixGrain (h)) in every lane. */
template <typename Floats, typename Ints>
forcedinline Floats grainOffsetsOf (const Ints& hashes) noexcept
{
    auto h = hashes ^ (hashes >> 16);
    h = multiplyLow32 (h, Ints::all ((int32_t) 0x7feb352du));
    h = h ^ (h >> 15);
    h = multiplyLow32 (h, Ints::all ((int32_t) 0x846ca68bu));
    h = h ^ (h >> 16);
    const auto steps = toFloats (h & Ints::all (0xffff));
    return Floats::all (0.004f) * (steps * Floats::all (1.0f / 65535.0f) - Floats::all (0.5f));
}

/** The grain of samples in a frame and in its mirror image, as grainHashes forms it, from the
    truncated cells -6700 u (across) and -6700 v (along).

    (17000 -+ across) 1973 + 89173 + along, multiplied out: wrap-around arithmetic is a ring.
    Within the knob both cells fit 16 bits (|6700 u| <= 6700, 19000 - int (-6700 v) lies in
    12300..25700), so one 16-bit multiply-add forms each product, exactly. */
template <typename Floats, typename Ints>
forcedinline GrainLanes<Floats> grainOf (const Ints& cellsAcross, const Ints& cellsAlong) noexcept
{
    const auto across = multiplySmall (cellsAcross, Ints::all (1973));
    const auto along = multiplySmall (Ints::all (19000) - cellsAlong, Ints::all (9277));
    const auto rest = Ints::all ((int32_t) (17000u * 1973u + 89173u)) + along;
    return { grainOffsetsOf<Floats> (rest - across), grainOffsetsOf<Floats> (rest + across) };
}

/** The truncated grain cells of points in the knob's frame, in one register of integers. */
template <typename Ints, typename Doubles>
forcedinline Ints grainCells (const Doubles& low, const Doubles& high) noexcept
{
    const auto scale = Doubles::all (-6700.0);
    return Ints::truncated (scale * low, scale * high);
}

template <typename Floats>
struct NormalLanes
{
    Floats x, y, z;
};

/** a wa + b wb in every component: the map's bilinear blend, a row across or the rows down. */
template <typename Floats>
forcedinline NormalLanes<Floats> blended (const NormalLanes<Floats>& a, const NormalLanes<Floats>& b,
                                          const Floats& weightA, const Floats& weightB) noexcept
{
    return { a.x * weightA + b.x * weightB, a.y * weightA + b.y * weightB, a.z * weightA + b.z * weightB };
}

/** The highlight's cosine clamped to 1/8..1. Its powers (up to the 40th) then stay clear of the
    denormal range, where every multiplication would stall; below 1/8 the 40th power is under
    1e-36, which changes no value by more than the bounds allow for. */
template <typename Floats>
forcedinline Floats highlightOf (const Floats& cosine) noexcept
{
    return atMost (atLeast (cosine, Floats::all (0.125f)), Floats::all (1.0f));
}

/** h^39 as the bounds take it, from h already raised by the dot product's error. */
template <typename Floats>
forcedinline Floats boundPower (const Floats& h) noexcept
{
    const auto h2 = h * h, h4 = h2 * h2, h8 = h4 * h4;
    const auto h32 = (h8 * h8) * (h8 * h8);
    return (h32 * h4) * (h2 * h);
}

template <typename Floats>
forcedinline Floats along (const NormalLanes<Floats>& n, const SingleLight& light) noexcept
{
    return (n.x * Floats::all (light.x) + n.y * Floats::all (light.y)) + n.z * Floats::all (light.z);
}

/** The shading terms of a sample that do not come from the light's direction: the sheen less the
    groove, and the lit rim in proportion to the visibility. */
template <typename Floats>
forcedinline Floats extraShade (const Floats& fixedShade, const Floats& rimShade, const Floats& visibility,
                                const Floats& grooves) noexcept
{
    return (fixedShade + rimShade * visibility) - grooves;
}

/** What the lighting of samples off the plain dome leaves: their values in a frame and in its
    mirror image (clamped to 0..1), each sample's h^39 for its bound, and one bit per lane (lane 0
    lowest) where the blended normal came out too short for the bound (length below 0.9). */
template <typename Floats>
struct LitLanes
{
    Floats turned, mirrored, h39;
    int shortNormals;
};

/** Lights samples from their blended map normals, turned back to the screen by the frame's angle
    rounded to float (cosF, sinF). dotError is the bound on the error of a dot product with a light
    (see TimeKnobSinglePrecision.h). */
template <typename Floats>
forcedinline LitLanes<Floats> lit (const NormalLanes<Floats>& map, const Floats& cosF, const Floats& sinF,
                                   const Floats& visibility, const Floats& dim, const Floats& extra,
                                   const GrainLanes<Floats>& grain, float dotError) noexcept
{
    using namespace lighting;

    // The map normal turned back to the screen, normalised.
    NormalLanes<Floats> n{ map.x * cosF + map.y * sinF, map.y * cosF - map.x * sinF, map.z };
    const auto lengthSquared = (n.x * n.x + n.y * n.y) + n.z * n.z;
    const auto shortNormals = lanesBelow (lengthSquared, Floats::all (0.81f));
    const auto scale = Floats::all (1.0f) / sqrt (lengthSquared);
    n = { n.x * scale, n.y * scale, n.z * scale };

    const auto highlight = highlightOf (along (n, singleHalfVector));
    const auto key = Floats::all ((float) diffuseWeight) * clamp01 (along (n, singleKeyLight)) +
                     Floats::all ((float) specularWeight) * pow40 (highlight);
    const auto common = key * visibility;

    // The mirror image's normal has the opposite x.
    const auto fillX = n.x * Floats::all (singleFillLight.x);
    const auto fillYZ = n.y * Floats::all (singleFillLight.y) + n.z * Floats::all (singleFillLight.z);
    const auto shade = [&] (const Floats& fill)
    {
        return (Floats::all ((float) fillWeight) * clamp01 (fill) + Floats::all ((float) ambient)) * dim +
               common;
    };

    // Bound of the highlight's power: 40 h^39 dotError with h raised by dotError.
    return { clamp01 ((shade (fillYZ + fillX) + extra) + grain.turned),
             clamp01 ((shade (fillYZ - fillX) + extra) + grain.mirrored),
             boundPower (atMost (highlight + Floats::all (dotError), Floats::all (1.0f))), shortNormals };
}

/** The values of samples on the plain dome, from the fill term's factor the samples hold (for the
    frame or for its mirror image) and the rest, common to both. */
template <typename Floats>
forcedinline Floats domeValues (const Floats& fill, const Floats& dim, const Floats& common,
                                const Floats& grain) noexcept
{
    return clamp01 ((fill * dim + common) + grain);
}

/** The part of the plain dome's values common to a frame and its mirror image: the key light's
    share the samples hold, in proportion to the visibility, and the sheen less the groove. */
template <typename Floats>
forcedinline Floats domeCommon (const Floats& domeKey, const Floats& visibility,
                                const Floats& fixedShade) noexcept
{
    return domeKey * visibility + fixedShade;
}
#endif
} // namespace varevid::knob::timeknob
