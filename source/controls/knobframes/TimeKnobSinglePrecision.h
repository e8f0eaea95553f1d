#pragma once

#include "controls/knobframes/TimeKnobShadows.h"

#include <array>
#include <utility>

// The time-knob shading in single precision, where it provably decides every byte. Part of the
// time-knob renderer (TimeKnobRenderer.cpp), which alone includes it.
namespace varevid::knob::timeknob
{
#if VAREVID_KNOB_SSE2
//==============================================================================
// The same shading in single precision, the four samples of a pixel side by side.
//
// A frame keeps bytes, and most pixel values lie far from the edge between two bytes: there
// single precision decides the bytes as surely as double precision does. Each pixel value
// comes with a bound on how far it can be from the double-precision value, and a pixel whose
// bytes could differ anywhere within that bound is shaded again in double precision. The
// frames are thus exactly those of the double-precision shading, only most of their pixels
// cost less.
//
// The bound, against the double-precision values (u = 2^-24, the relative rounding error of a
// float operation; every value below rounded up):
//  - the blended map normal: the corners are the same floats, each component at most 1; a weight
//    rounded to float and its complement are within u, each product and sum rounds by at most u
//    of its size, so a row blended across is within 4u per component and the blend down within
//    8u: 14u as a vector;
//  - turned back by the cosine and sine rounded to float (a rotation, which keeps the error's
//    length), with the roundings of the cosine and sine (1.5u) and of the products and sums (3u):
//    within 18u as a vector;
//  - normalised, its length checked to be at least 0.9: a vector off by e turns by at most
//    arcsin (e / 0.9) < 20u, and the length's sum, square root, reciprocal and the three products
//    add 5u: within 25u;
//  - so its dot product with a light vector rounded to float (u) is, with the products and sums
//    (3u), within 29u = 1.73e-6 < dotError;
//  - the diffuse and fill terms move by 0.091 and 0.035 times dotError (2.6e-7); the constants,
//    the visibility, the dimming, the sheen, rim and groove rounded to float, the grain in float,
//    and the 13 products and sums of values below 0.5 add 3.5u (2.1e-7); a turning groove left out
//    is below 1e-9; the mean of a pixel's samples rounds by at most 2u (1.2e-7): ringError;
//  - the highlight's 40th power moves by at most 40 h^39 dotError, h taken dotError above the
//    single-precision highlight (capped at 1), and its squarings, the constant and the product
//    round by 47u h^39: times 0.09, highlightError h^39 per sample;
//  - the visibility comes from the coarse shadow scan, within coarseVisibilityError, and a value
//    moves by at most 0.383 times the visibility's error (0.042 through the fill light, 0.181
//    through the key light, 0.16 through the rim): visibilityShare.
// A pixel's bound is the sum of these, with the mean of its samples' h^39.

constexpr float dotError = 2.0e-6f;
constexpr float ringError = 6.0e-7f;
constexpr float highlightError = 0.09f * 40.0f * dotError + 2.6e-7f;
constexpr float visibilityShare = 0.4f * (float) coarseVisibilityError;

/** The bound of a pixel off the plain dome, from the mean of its samples' h^39. */
inline float ringBound (float meanH39) noexcept
{
    return ringError + visibilityShare + highlightError * meanH39;
}

// On the plain dome the lighting comes from the samples, worked out in double precision and
// rounded to float: against the map's blended normal the dome's is within 3e-7 per component, so
// its dot products are within 5.2e-7 + u < dotErrorOnDome. The diffuse and fill terms then move by
// 6.6e-8, the stored factors, visibility and dimming rounded to float, the grain and the 5 sums
// and products add 1.8u (1.1e-7), the mean of the four samples 1u (6e-8): domeError. The
// highlight and the visibility as above.
constexpr float dotErrorOnDome = 1.0e-6f;
constexpr float domeError = 3.0e-7f;
constexpr float highlightErrorOnDome = 0.09f * 40.0f * dotErrorOnDome + 2.6e-7f;

/** The bound of a pixel on the plain dome, from the mean of its samples' h^39. */
inline float domeBound (float meanH39) noexcept
{
    return domeError + visibilityShare + highlightErrorOnDome * meanH39;
}

/** How far apart the single-precision t of certainBytes and the double-precision one can lie for
    the same mean value (see there), and so how far a byte's edge must lie from t beyond 255 bound. */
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

inline __m128 pow40 (__m128 v) noexcept
{
    const auto v2 = _mm_mul_ps (v, v);
    const auto v5 = _mm_mul_ps (_mm_mul_ps (v2, v2), v);
    const auto v10 = _mm_mul_ps (v5, v5);
    const auto v20 = _mm_mul_ps (v10, v10);
    return _mm_mul_ps (v20, v20);
}

inline __m128 clamp01 (__m128 v) noexcept
{
    return _mm_min_ps (_mm_max_ps (v, _mm_setzero_ps()), _mm_set1_ps (1.0f));
}

/** The highlight's cosine clamped to 1/8..1. Its powers (up to the 40th) then stay clear of the
    denormal range, where every multiplication would stall; below 1/8 the 40th power is under
    1e-36, which changes no value by more than the bounds allow for. */
inline __m128 highlightOf (__m128 cosine) noexcept
{
    return _mm_min_ps (_mm_max_ps (cosine, _mm_set1_ps (0.125f)), _mm_set1_ps (1.0f));
}

inline float sumOfLanes (__m128 v) noexcept
{
    const auto pairs = _mm_add_ps (v, _mm_movehl_ps (v, v));
    return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_shuffle_ps (pairs, pairs, 1)));
}

/** The low 32 bits of the lane products, which SSE2 has only for two lanes at a time. */
inline __m128i multiplyLow32 (__m128i a, __m128i b) noexcept
{
    const auto even = _mm_mul_epu32 (a, b);
    const auto odd = _mm_mul_epu32 (_mm_srli_epi64 (a, 32), _mm_srli_epi64 (b, 32));
    return _mm_unpacklo_epi32 (_mm_shuffle_epi32 (even, _MM_SHUFFLE (0, 0, 2, 0)),
                               _mm_shuffle_epi32 (odd, _MM_SHUFFLE (0, 0, 2, 0)));
}

/** grainOffset (mixGrain (h)) in four lanes. */
inline __m128 grainOffsets (__m128i h) noexcept
{
    h = _mm_xor_si128 (h, _mm_srli_epi32 (h, 16));
    h = multiplyLow32 (h, _mm_set1_epi32 ((int) 0x7feb352du));
    h = _mm_xor_si128 (h, _mm_srli_epi32 (h, 15));
    h = multiplyLow32 (h, _mm_set1_epi32 ((int) 0x846ca68bu));
    h = _mm_xor_si128 (h, _mm_srli_epi32 (h, 16));
    const auto steps = _mm_cvtepi32_ps (_mm_and_si128 (h, _mm_set1_epi32 (0xffff)));
    return _mm_mul_ps (_mm_set1_ps (0.004f),
                       _mm_sub_ps (_mm_mul_ps (steps, _mm_set1_ps (1.0f / 65535.0f)), _mm_set1_ps (0.5f)));
}

/** The grain of four samples in a frame and in its mirror image, as grainHashes forms it. */
struct GrainLanes
{
    __m128 turned, mirrored;
};

forcedinline GrainLanes grainOf (const __m128d (&u)[2], const __m128d (&v)[2]) noexcept
{
    const auto truncated = [] (const __m128d (&w)[2])
    {
        const auto scale = _mm_set1_pd (-6700.0);
        return _mm_unpacklo_epi64 (_mm_cvttpd_epi32 (_mm_mul_pd (scale, w[0])),
                                   _mm_cvttpd_epi32 (_mm_mul_pd (scale, w[1])));
    };

    // (17000 -+ across) 1973 + 89173 + along, multiplied out: wrap-around arithmetic is a ring.
    // Within the knob both cells fit 16 bits (|6700 u| <= 6700, 19000 - int (-6700 v) lies in
    // 12300..25700), so one 16-bit multiply-add forms each product, exactly.
    const auto times = [] (__m128i small, int factor)
    { return _mm_madd_epi16 (small, _mm_set1_epi32 (factor)); };
    const auto across = times (truncated (u), 1973);
    const auto along = times (_mm_sub_epi32 (_mm_set1_epi32 (19000), truncated (v)), 9277);
    const auto rest = _mm_add_epi32 (_mm_set1_epi32 ((int) (17000u * 1973u + 89173u)), along);
    return { grainOffsets (_mm_sub_epi32 (rest, across)), grainOffsets (_mm_add_epi32 (rest, across)) };
}

/** The map normals at four points, blended in single precision, one point per lane. */
struct NormalLanes
{
    __m128 x, y, z;
};

inline NormalLanes mapNormals (const HeightMap& map, const __m128d (&u)[2], const __m128d (&v)[2]) noexcept
{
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
        return NormalLanes{ n[0], n[1], n[2] };
    };
    const auto blend = [] (const NormalLanes& a, const NormalLanes& b, __m128 weightA, __m128 weightB)
    {
        const auto mix = [&] (__m128 p, __m128 q)
        { return _mm_add_ps (_mm_mul_ps (p, weightA), _mm_mul_ps (q, weightB)); };
        return NormalLanes{ mix (a.x, b.x), mix (a.y, b.y), mix (a.z, b.z) };
    };

    const auto before = _mm_sub_ps (_mm_set1_ps (1.0f), cells.across);
    const auto above = _mm_sub_ps (_mm_set1_ps (1.0f), cells.down);
    const auto top = blend (corner (0, 0), corner (0, 1), before, cells.across);
    const auto bottom = blend (corner (1, 0), corner (1, 1), before, cells.across);
    return blend (top, bottom, above, cells.down);
}

/** The groove's share of four samples where it follows the lobes, in double precision (it is
    rare), or 0 where it cannot reach 1e-9. */
inline __m128 turningGrooves (const KnobSamples& samples, size_t first, const FrameTurn& turn) noexcept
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
    return _mm_load_ps (grooves.data());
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
    // u and v exactly as the double-precision shading forms them: the grain truncates them.
    const auto cosA = _mm_set1_pd (turn.rot.cosA), sinA = _mm_set1_pd (turn.rot.sinA);
    __m128d u[2], v[2];
    auto onPointer = _mm_setzero_pd();
    for (size_t half = 0; half < 2; ++half)
    {
        const auto x = _mm_loadu_pd (&samples.x[first + 2 * half]);
        const auto y = _mm_loadu_pd (&samples.y[first + 2 * half]);
        u[half] = _mm_sub_pd (_mm_mul_pd (x, cosA), _mm_mul_pd (y, sinA));
        v[half] = _mm_add_pd (_mm_mul_pd (x, sinA), _mm_mul_pd (y, cosA));

        const auto absU = _mm_andnot_pd (_mm_set1_pd (-0.0), u[half]);
        onPointer =
            _mm_or_pd (onPointer, _mm_and_pd (_mm_and_pd (_mm_cmpgt_pd (v[half], _mm_set1_pd (0.785)),
                                                          _mm_cmplt_pd (v[half], _mm_set1_pd (0.915))),
                                              _mm_cmplt_pd (absU, _mm_set1_pd (0.011))));
    }
    if (_mm_movemask_pd (onPointer) != 0)
        return false;

    // The map normal turned back to the screen, normalised.
    const auto [mx, my, mz] = mapNormals (map, u, v);
    const auto c = _mm_set1_ps ((float) turn.rot.cosA), s = _mm_set1_ps ((float) turn.rot.sinA);
    auto nx = _mm_add_ps (_mm_mul_ps (mx, c), _mm_mul_ps (my, s));
    auto ny = _mm_sub_ps (_mm_mul_ps (my, c), _mm_mul_ps (mx, s));
    auto nz = mz;
    const auto lengthSquared =
        _mm_add_ps (_mm_add_ps (_mm_mul_ps (nx, nx), _mm_mul_ps (ny, ny)), _mm_mul_ps (nz, nz));
    if (_mm_movemask_ps (_mm_cmplt_ps (lengthSquared, _mm_set1_ps (0.81f))) != 0)
        return false;
    const auto scale = _mm_div_ps (_mm_set1_ps (1.0f), _mm_sqrt_ps (lengthSquared));
    nx = _mm_mul_ps (nx, scale);
    ny = _mm_mul_ps (ny, scale);
    nz = _mm_mul_ps (nz, scale);

    const auto along = [&] (const Vec3& light)
    {
        return _mm_add_ps (_mm_add_ps (_mm_mul_ps (nx, _mm_set1_ps ((float) light.x)),
                                       _mm_mul_ps (ny, _mm_set1_ps ((float) light.y))),
                           _mm_mul_ps (nz, _mm_set1_ps ((float) light.z)));
    };
    const auto highlight = highlightOf (along (halfVector));
    const auto key = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (0.091f), clamp01 (along (keyLight))),
                                 _mm_mul_ps (_mm_set1_ps (0.09f), pow40 (highlight)));
    const auto visibility = _mm_set1_ps ((float) vis), dim = _mm_set1_ps ((float) (0.42 * vis + 0.58));
    const auto common = _mm_mul_ps (key, visibility);

    // The mirror image's normal has the opposite x.
    const auto fillX = _mm_mul_ps (nx, _mm_set1_ps ((float) fillLight.x));
    const auto fillYZ = _mm_add_ps (_mm_mul_ps (ny, _mm_set1_ps ((float) fillLight.y)),
                                    _mm_mul_ps (nz, _mm_set1_ps ((float) fillLight.z)));
    const auto shade = [&] (__m128 fill)
    {
        return _mm_add_ps (
            _mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_set1_ps (0.035f), clamp01 (fill)), _mm_set1_ps (0.066f)),
                        dim),
            common);
    };

    const auto extra =
        _mm_sub_ps (_mm_add_ps (_mm_loadu_ps (&samples.fixedShade[first]),
                                _mm_mul_ps (_mm_loadu_ps (&samples.rimShade[first]), visibility)),
                    turningGroove ? turningGrooves (samples, first, turn) : _mm_setzero_ps());
    const auto [grainTurned, grainMirrored] = grainOf (u, v);
    const auto turned =
        clamp01 (_mm_add_ps (_mm_add_ps (shade (_mm_add_ps (fillYZ, fillX)), extra), grainTurned));
    const auto mirrored =
        clamp01 (_mm_add_ps (_mm_add_ps (shade (_mm_sub_ps (fillYZ, fillX)), extra), grainMirrored));

    // Bound of the highlight's power: 40 h^39 dotError with h raised by dotError.
    const auto h = _mm_min_ps (_mm_add_ps (highlight, _mm_set1_ps (dotError)), _mm_set1_ps (1.0f));
    const auto h2 = _mm_mul_ps (h, h), h4 = _mm_mul_ps (h2, h2), h8 = _mm_mul_ps (h4, h4);
    const auto h32 = _mm_mul_ps (_mm_mul_ps (h8, h8), _mm_mul_ps (h8, h8));
    const auto h39 = _mm_mul_ps (_mm_mul_ps (h32, h4), _mm_mul_ps (h2, h));

    const auto counted = _mm_cmplt_ps (_mm_setr_ps (0.0f, 1.0f, 2.0f, 3.0f), _mm_set1_ps ((float) count));
    const auto mean = [counted, perSample = 1.0f / (float) count] (__m128 lanes)
    { return sumOfLanes (_mm_and_ps (lanes, counted)) * perSample; };
    result.turned = mean (turned);
    result.mirrored = mean (mirrored);
    result.bound = ringBound (mean (h39));
    return true;
}

/** shadePixelSingle for a pixel on the plain dome, whose lighting the samples hold (see
    domeBound). */
inline void shadeDomePixelSingle (const KnobSamples& samples, size_t first, const FrameTurn& turn, double vis,
                                  SinglePrecisionPixel& result) noexcept
{
    const auto cosA = _mm_set1_pd (turn.rot.cosA), sinA = _mm_set1_pd (turn.rot.sinA);
    __m128d u[2], v[2];
    for (size_t half = 0; half < 2; ++half)
    {
        const auto x = _mm_loadu_pd (&samples.x[first + 2 * half]);
        const auto y = _mm_loadu_pd (&samples.y[first + 2 * half]);
        u[half] = _mm_sub_pd (_mm_mul_pd (x, cosA), _mm_mul_pd (y, sinA));
        v[half] = _mm_add_pd (_mm_mul_pd (x, sinA), _mm_mul_pd (y, cosA));
    }

    const auto visibility = _mm_set1_ps ((float) vis), dim = _mm_set1_ps ((float) (0.42 * vis + 0.58));
    const auto common = _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (&samples.domeKey[first]), visibility),
                                    _mm_loadu_ps (&samples.fixedShade[first]));
    const auto [grainTurned, grainMirrored] = grainOf (u, v);
    const auto value = [&] (const float* fill, __m128 grain)
    { return clamp01 (_mm_add_ps (_mm_add_ps (_mm_mul_ps (_mm_loadu_ps (fill), dim), common), grain)); };

    const auto h =
        highlightOf (_mm_add_ps (_mm_loadu_ps (&samples.domeHighlight[first]), _mm_set1_ps (dotErrorOnDome)));
    const auto h2 = _mm_mul_ps (h, h), h4 = _mm_mul_ps (h2, h2), h8 = _mm_mul_ps (h4, h4);
    const auto h32 = _mm_mul_ps (_mm_mul_ps (h8, h8), _mm_mul_ps (h8, h8));
    const auto h39 = _mm_mul_ps (_mm_mul_ps (h32, h4), _mm_mul_ps (h2, h));

    result.turned = sumOfLanes (value (&samples.domeFill[first], grainTurned)) * 0.25f;
    result.mirrored = sumOfLanes (value (&samples.domeFillMirrored[first], grainMirrored)) * 0.25f;
    result.bound = domeBound (sumOfLanes (h39) * 0.25f);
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
        _mm_mul_ps (_mm_set1_ps (value), _mm_setr_ps (0.995f * 255.0f, 255.0f, 0.94f * 255.0f, 0.0f)),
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
