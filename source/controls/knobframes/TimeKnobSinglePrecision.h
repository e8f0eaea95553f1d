#pragma once

#include "controls/knobframes/TimeKnobLanes.h"
#include "controls/knobframes/TimeKnobShadows.h"

#include <array>
#include <utility>

// The time-knob shading in single precision, where it provably decides every byte. Part of the
// time-knob renderer (TimeKnobRenderer.cpp), which alone includes it.
namespace varevid::knob::timeknob
{
#if VAREVID_KNOB_SSE2
//==============================================================================
// The same shading in single precision, the four samples of a pixel side by side (TimeKnobLanes.h
// forms every value). Each pixel's values come with a bound on how far they can lie from the
// double-precision values; where the bytes could differ anywhere within it, the pixel is shaded
// again in double precision, so the frames are exactly those of the double-precision shading. How
// the bounds below follow: docs/time-knob-error-bound.md.

constexpr float dotError = 2.0e-6f;
constexpr float ringError = 6.0e-7f;
constexpr float highlightError = 0.09f * 40.0f * dotError + 2.6e-7f;
constexpr float visibilityShare = 0.4f * (float) coarseVisibilityError;

/** The bound of a pixel off the plain dome, from the mean of its samples' h^39. */
inline float ringBound (float meanH39) noexcept
{
    return ringError + visibilityShare + highlightError * meanH39;
}

// On the plain dome the lighting comes from the samples (see DomeLighting).
constexpr float dotErrorOnDome = 1.0e-6f;
constexpr float domeError = 3.0e-7f;
constexpr float highlightErrorOnDome = 0.09f * 40.0f * dotErrorOnDome + 2.6e-7f;

/** The bound of a pixel on the plain dome, from the mean of its samples' h^39. */
inline float domeBound (float meanH39) noexcept
{
    return domeError + visibilityShare + highlightErrorOnDome * meanH39;
}

/** How far apart the single-precision t of certainBytes and the double-precision one can lie for
    the same mean value, and so how far a byte's edge must lie from t beyond 255 bound. */
constexpr float byteRoundingError = 2.5e-5f;

/** The distance from a byte's edge that certainBytes asks for. */
inline float byteMargin (float bound) noexcept
{
    return 255.0f * bound + byteRoundingError;
}

/** The mean values of a fully covered pixel in a frame and in its mirror image, and the bound
    on how far both can be from the double-precision shading's. */
struct SinglePrecisionPixel
{
    float turned, mirrored, bound;
};

using Floats = simd::sse2::Floats;
using Doubles = simd::sse2::Doubles;
using Ints = simd::sse2::Ints;

/** The sum of the four lanes, (l0 + l2) + (l1 + l3): the pair shading sums in the same pairs. */
inline float sumOfLanes (__m128 v) noexcept
{
    const auto pairs = _mm_add_ps (v, _mm_movehl_ps (v, v));
    return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_shuffle_ps (pairs, pairs, 1)));
}

/** The mean of the first count lanes. */
inline float meanOfLanes (Floats lanes, int count) noexcept
{
    const auto counted = _mm_cmplt_ps (_mm_setr_ps (0.0f, 1.0f, 2.0f, 3.0f), _mm_set1_ps ((float) count));
    return sumOfLanes (_mm_and_ps (lanes.lanes, counted)) * (1.0f / (float) count);
}

/** A pixel's four samples turned into the knob's frame, two to a register. */
struct PixelPoints
{
    KnobPoints<Doubles> low, high;

    static PixelPoints of (const KnobSamples& samples, size_t first, const FrameTurn& turn) noexcept
    {
        const auto cosA = Doubles::all (turn.rot.cosA), sinA = Doubles::all (turn.rot.sinA);
        const auto half = [&] (size_t k)
        { return turnedIntoKnob (Doubles::load (&samples.x[k]), Doubles::load (&samples.y[k]), cosA, sinA); };
        return { half (first), half (first + 2) };
    }

    int onPointer() const noexcept { return lanesOnPointer (low) | lanesOnPointer (high); }

    GrainLanes<Floats> grain() const noexcept
    {
        return grainOf<Floats> (grainCells<Ints> (low.u, high.u), grainCells<Ints> (low.v, high.v));
    }
};

/** The map normals at a pixel's four points, blended in single precision, one point per lane. */
inline NormalLanes<Floats> mapNormals (const HeightMap& map, const PixelPoints& points) noexcept
{
    const __m128d u[2] = { points.low.u.lanes, points.high.u.lanes };
    const __m128d v[2] = { points.low.v.lanes, points.high.v.lanes };
    const auto cells = HeightMap::cellsAt (u, v);
    alignas (16) std::array<int32_t, 4> indices;
    _mm_store_si128 (reinterpret_cast<__m128i*> (indices.data()), cells.indices);

    // A corner's normals of the four points, turned from one point per register into one
    // component per register.
    const auto corner = [&] (int down, int across)
    {
        __m128 n[4];
        for (size_t i = 0; i < 4; ++i)
            n[i] = _mm_load_ps (&map.corner ((size_t) indices[i], down, across)->nx);
        _MM_TRANSPOSE4_PS (n[0], n[1], n[2], n[3]);
        return NormalLanes<Floats>{ { n[0] }, { n[1] }, { n[2] } };
    };

    const Floats across{ cells.across }, down{ cells.down };
    const auto before = Floats::all (1.0f) - across, above = Floats::all (1.0f) - down;
    const auto top = blended (corner (0, 0), corner (0, 1), before, across);
    const auto bottom = blended (corner (1, 0), corner (1, 1), before, across);
    return blended (top, bottom, above, down);
}

/** The groove's share of four samples where it follows the lobes, in double precision (it is
    rare), or 0 where it cannot reach 1e-9. */
inline Floats turningGrooves (const KnobSamples& samples, size_t first, const FrameTurn& turn) noexcept
{
    alignas (16) std::array<float, 4> grooves{};
    for (size_t i = 0; i < 4; ++i)
    {
        const auto k = first + i;
        if (samples.grooveTurns[k] == 0 || samples.grooveBound[k] < 1.0e-9)
            continue;
        const auto c = 0.5 * (samples.lobeCos[k] * turn.cos10 + samples.lobeSin[k] * turn.sin10) + 0.5;
        grooves[i] = (float) grooveOf (scallopedRadius (samples.r[k], c));
    }
    return Floats::load (grooves.data());
}

/** The visibility of a pixel and the fill light's dimming by it, rounded to float. */
inline std::pair<Floats, Floats> visibilityLanes (double vis) noexcept
{
    return { Floats::all ((float) vis), Floats::all ((float) lighting::fillShade (vis)) };
}

/** Shades a pixel covered by count samples (1..4) in single precision, or returns false where
    only double precision will do: on the pointer line (rare, and with its own blend) and where a
    normal came out short. A pixel with fewer samples is worked out four samples wide all the
    same, reading on into the samples that follow (there are always three more), and only its
    own count.  */
inline bool shadePixelSingle (const HeightMap& map, const KnobSamples& samples, size_t first, int count,
                              const FrameTurn& turn, double vis, bool turningGroove,
                              SinglePrecisionPixel& result) noexcept
{
    const auto points = PixelPoints::of (samples, first, turn);
    if (points.onPointer() != 0)
        return false;

    const auto [visibility, dim] = visibilityLanes (vis);
    const auto extra =
        extraShade (Floats::load (&samples.fixedShade[first]), Floats::load (&samples.rimShade[first]),
                    visibility, turningGroove ? turningGrooves (samples, first, turn) : Floats::all (0.0f));
    const auto values =
        lit (mapNormals (map, points), Floats::all ((float) turn.rot.cosA),
             Floats::all ((float) turn.rot.sinA), visibility, dim, extra, points.grain(), dotError);
    if (values.shortNormals != 0)
        return false;

    result.turned = meanOfLanes (values.turned, count);
    result.mirrored = meanOfLanes (values.mirrored, count);
    result.bound = ringBound (meanOfLanes (values.h39, count));
    return true;
}

/** shadePixelSingle for a pixel on the plain dome, whose lighting the samples hold (see
    domeBound). */
inline void shadeDomePixelSingle (const KnobSamples& samples, size_t first, const FrameTurn& turn, double vis,
                                  SinglePrecisionPixel& result) noexcept
{
    const auto points = PixelPoints::of (samples, first, turn);
    const auto [visibility, dim] = visibilityLanes (vis);
    const auto common = domeCommon (Floats::load (&samples.domeKey[first]), visibility,
                                    Floats::load (&samples.fixedShade[first]));
    const auto grain = points.grain();
    const auto h39 = boundPower (
        highlightOf (Floats::load (&samples.domeHighlight[first]) + Floats::all (dotErrorOnDome)));

    result.turned =
        sumOfLanes (domeValues (Floats::load (&samples.domeFill[first]), dim, common, grain.turned).lanes) *
        0.25f;
    result.mirrored =
        sumOfLanes (
            domeValues (Floats::load (&samples.domeFillMirrored[first]), dim, common, grain.mirrored).lanes) *
        0.25f;
    result.bound = domeBound (sumOfLanes (h39.lanes) * 0.25f);
}

/** The pixel pixelOf makes for a mean value whose opaque bytes (in memory order) are given, when
    only some of its samples cover the knob. */
inline juce::PixelARGB partlyCovered (uint32_t opaque, int covered) noexcept
{
    juce::PixelARGB pixel (toByte (covered / 4.0), (uint8_t) (opaque >> 16), (uint8_t) (opaque >> 8),
                           (uint8_t) opaque);
    pixel.premultiply();
    return pixel;
}

/** The bytes of an opaque pixel in memory order (blue, green, red, alpha) whose mean value lies
    within bound of value, if they are the same wherever in that range it lies.

    A byte is the whole part of t = 255 c a + 0.5, c being the channel's share of the value a.
    Below 256 the single-precision t here is within byteRoundingError of the double-precision one
    for the same a: the factors 255 c rounded to float are within 6.2e-6 of their own, the product
    and the sum each round by at most 7.7e-6. So where t lies farther than byteMargin from every
    integer its whole part is the byte toByte gives. */
inline bool certainBytes (float value, float bound, uint32_t& pixel) noexcept
{
    const auto t = _mm_add_ps (
        _mm_mul_ps (_mm_set1_ps (value), _mm_setr_ps ((float) lighting::blueShare * 255.0f, 255.0f,
                                                      (float) lighting::redShare * 255.0f, 0.0f)),
        _mm_setr_ps (0.5f, 0.5f, 0.5f, 255.5f));
    const auto whole = _mm_cvttps_epi32 (t);
    const auto fraction = _mm_sub_ps (t, _mm_cvtepi32_ps (whole));
    const auto margin = _mm_set1_ps (byteMargin (bound));
    const auto clear = _mm_and_ps (_mm_cmpgt_ps (fraction, margin),
                                   _mm_cmplt_ps (fraction, _mm_sub_ps (_mm_set1_ps (1.0f), margin)));
    if (_mm_movemask_ps (clear) != 0xf)
        return false;

    const auto words = _mm_packs_epi32 (whole, whole);
    pixel = (uint32_t) _mm_cvtsi128_si32 (_mm_packus_epi16 (words, words));
    return true;
}
#endif
} // namespace varevid::knob::timeknob
