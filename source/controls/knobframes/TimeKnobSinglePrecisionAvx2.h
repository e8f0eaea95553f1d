#pragma once

#include "controls/knobframes/TimeKnobSinglePrecision.h"

// The single-precision shading of TimeKnobSinglePrecision.h two pixels at a time, in the 256-bit
// registers of AVX2, for the processors that have them. Part of the time-knob renderer
// (TimeKnobRenderer.cpp), which alone includes it.
// How the AVX2 functions are compiled and chosen: see KnobAvx2.h.

#include "controls/knobframes/KnobAvx2.h"

// For what the AVX2 loops call rarely: kept out of them, it stays plain x86-64 code.
#if defined(_MSC_VER) && !defined(__clang__)
#define VAREVID_KNOB_OUT_OF_LINE __declspec(noinline)
#else
#define VAREVID_KNOB_OUT_OF_LINE __attribute__ ((noinline))
#endif

namespace varevid::knob::timeknob
{
#if VAREVID_KNOB_AVX2
//==============================================================================
// Every value below is formed by the same single-precision operations, in the same order, as in
// shadePixelSingle and shadeDomePixelSingle, the first pixel in the low four lanes and the second in
// the high four: the same products and sums for the blended normal (a 32-byte load only reads two
// corners at once), the same normalisation, lighting, grain and clamping, a pixel's lanes summed in
// the same pairs, and certainBytes's products and tests lane for lane. So each lane holds exactly
// the float the SSE2 shading gives for that sample, term by term the bounds worked out there hold
// here unchanged, and so do the bytes they decide. (Intrinsics, not lambdas, throughout: a lambda
// would not be compiled for AVX2.)

/** What two pixels' single-precision shading leaves: their mean values in the frame and in its
    mirror image, [turned, turned, mirrored, mirrored] for each pixel in its half, the bound on how
    far both can be from the double-precision values (as SinglePrecisionPixel), and whether each
    was shaded at all (see shadePixelSingle). */
struct SinglePrecisionPair
{
    __m256 means;
    float bound[2];
    bool shaded[2];
};

VAREVID_KNOB_AVX2_FUNCTION inline __m256 halvesOf (__m128 low, __m128 high) noexcept
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (low), high, 1);
}

VAREVID_KNOB_AVX2_FUNCTION inline __m256i halvesOf (__m128i low, __m128i high) noexcept
{
    return _mm256_inserti128_si256 (_mm256_castsi128_si256 (low), high, 1);
}

VAREVID_KNOB_AVX2_FUNCTION inline __m256 eachHalf (float low, float high) noexcept
{
    return halvesOf (_mm_set1_ps (low), _mm_set1_ps (high));
}

VAREVID_KNOB_AVX2_FUNCTION inline __m256 loadHalves (const float* low, const float* high) noexcept
{
    return halvesOf (_mm_loadu_ps (low), _mm_loadu_ps (high));
}

VAREVID_KNOB_AVX2_FUNCTION inline __m256 clamp01x8 (__m256 v) noexcept
{
    return _mm256_min_ps (_mm256_max_ps (v, _mm256_setzero_ps()), _mm256_set1_ps (1.0f));
}

VAREVID_KNOB_AVX2_FUNCTION inline __m256 highlightOf (__m256 cosine) noexcept
{
    return _mm256_min_ps (_mm256_max_ps (cosine, _mm256_set1_ps (0.125f)), _mm256_set1_ps (1.0f));
}

VAREVID_KNOB_AVX2_FUNCTION inline __m256 pow40 (__m256 v) noexcept
{
    const auto v2 = _mm256_mul_ps (v, v);
    const auto v5 = _mm256_mul_ps (_mm256_mul_ps (v2, v2), v);
    const auto v10 = _mm256_mul_ps (v5, v5);
    const auto v20 = _mm256_mul_ps (v10, v10);
    return _mm256_mul_ps (v20, v20);
}

/** h^39 as the bounds form it. */
VAREVID_KNOB_AVX2_FUNCTION inline __m256 pow39 (__m256 h) noexcept
{
    const auto h2 = _mm256_mul_ps (h, h), h4 = _mm256_mul_ps (h2, h2), h8 = _mm256_mul_ps (h4, h4);
    const auto h32 = _mm256_mul_ps (_mm256_mul_ps (h8, h8), _mm256_mul_ps (h8, h8));
    return _mm256_mul_ps (_mm256_mul_ps (h32, h4), _mm256_mul_ps (h2, h));
}

/** The mean of a pixel's first count lanes, as shadePixelSingle takes it. */
VAREVID_KNOB_AVX2_FUNCTION inline float meanOfLanes (__m128 lanes, int count) noexcept
{
    const auto counted = _mm_cmplt_ps (_mm_setr_ps (0.0f, 1.0f, 2.0f, 3.0f), _mm_set1_ps ((float) count));
    return sumOfLanes (_mm_and_ps (lanes, counted)) * (1.0f / (float) count);
}

VAREVID_KNOB_AVX2_FUNCTION inline __m128 halfOf (__m256 lanes, int half) noexcept
{
    return half == 0 ? _mm256_castps256_ps128 (lanes) : _mm256_extractf128_ps (lanes, 1);
}

VAREVID_KNOB_AVX2_FUNCTION inline float sumOfHalf (__m256 lanes, int half) noexcept
{
    return sumOfLanes (halfOf (lanes, half));
}

VAREVID_KNOB_AVX2_FUNCTION inline float meanOfHalf (__m256 lanes, int half, int count) noexcept
{
    return meanOfLanes (halfOf (lanes, half), count);
}

/** Each half's sum of turned and of mirrored as sumOfLanes forms it, (l0 + l2) + (l1 + l3):
    [turned, turned, mirrored, mirrored] in each half. */
VAREVID_KNOB_AVX2_FUNCTION inline __m256 sumsOfHalves (__m256 turned, __m256 mirrored) noexcept
{
    const auto acrossTurned = _mm256_add_ps (turned, _mm256_permute_ps (turned, _MM_SHUFFLE (1, 0, 3, 2)));
    const auto acrossMirrored =
        _mm256_add_ps (mirrored, _mm256_permute_ps (mirrored, _MM_SHUFFLE (1, 0, 3, 2)));
    const auto both = _mm256_shuffle_ps (acrossTurned, acrossMirrored, _MM_SHUFFLE (1, 0, 1, 0));
    return _mm256_add_ps (both, _mm256_permute_ps (both, _MM_SHUFFLE (2, 3, 0, 1)));
}

/** meanOfHalf of turned and of mirrored for both pixels at once, as sumsOfHalves lays them out. */
VAREVID_KNOB_AVX2_FUNCTION inline __m256 meansOfHalves (__m256 turned, __m256 mirrored, int count0,
                                                        int count1) noexcept
{
    const auto counted = _mm256_cmp_ps (_mm256_setr_ps (0.0f, 1.0f, 2.0f, 3.0f, 0.0f, 1.0f, 2.0f, 3.0f),
                                        eachHalf ((float) count0, (float) count1), _CMP_LT_OQ);
    return _mm256_mul_ps (sumsOfHalves (_mm256_and_ps (turned, counted), _mm256_and_ps (mirrored, counted)),
                          eachHalf (1.0f / (float) count0, 1.0f / (float) count1));
}

/** What the pair shading reads of the samples and of a frame, gathered once for a run of pairs:
    plain pointers and registers, where the vectors and the turn they come from would be read
    again for every pair, as the pixels' stores might alias them. */
struct PairShadingInputs
{
    const KnobSamples& samples;
    const FrameTurn& turn;
    const double *x, *y, *coarse;
    const float *fixedShade, *rimShade, *domeKey, *domeFill, *domeFillMirrored;
    __m256d cosA, sinA; // the samples' turn
    __m256 cosF, sinF;  // the normals' turn back, in single precision
};

VAREVID_KNOB_AVX2_FUNCTION inline PairShadingInputs
    pairShadingInputs (const KnobSamples& samples, const FrameTurn& turn, const double* coarse) noexcept
{
    return { samples,
             turn,
             samples.x.data(),
             samples.y.data(),
             coarse,
             samples.fixedShade.data(),
             samples.rimShade.data(),
             samples.domeKey.data(),
             samples.domeFill.data(),
             samples.domeFillMirrored.data(),
             _mm256_set1_pd (turn.rot.cosA),
             _mm256_set1_pd (turn.rot.sinA),
             _mm256_set1_ps ((float) turn.rot.cosA),
             _mm256_set1_ps ((float) turn.rot.sinA) };
}

/** The screen samples of both pixels turned into the knob's frame, in double precision: one
    register of four samples per pixel. */
struct TurnedSamples
{
    __m256d u[2], v[2];
};

VAREVID_KNOB_AVX2_FUNCTION inline TurnedSamples turnedSamples (const PairShadingInputs& in,
                                                               const PixelPair& pair) noexcept
{
    const auto cosA = in.cosA, sinA = in.sinA;
    TurnedSamples turned;
    for (size_t i = 0; i < 2; ++i)
    {
        const auto x = _mm256_loadu_pd (in.x + pair.first[i]);
        const auto y = _mm256_loadu_pd (in.y + pair.first[i]);
        turned.u[i] = _mm256_sub_pd (_mm256_mul_pd (x, cosA), _mm256_mul_pd (y, sinA));
        turned.v[i] = _mm256_add_pd (_mm256_mul_pd (x, sinA), _mm256_mul_pd (y, cosA));
    }
    return turned;
}

/** Whether any of a pixel's four samples lies on the pointer line. */
VAREVID_KNOB_AVX2_FUNCTION inline bool touchesPointer (__m256d u, __m256d v) noexcept
{
    const auto absU = _mm256_andnot_pd (_mm256_set1_pd (-0.0), u);
    const auto on = _mm256_and_pd (_mm256_and_pd (_mm256_cmp_pd (v, _mm256_set1_pd (0.785), _CMP_GT_OQ),
                                                  _mm256_cmp_pd (v, _mm256_set1_pd (0.915), _CMP_LT_OQ)),
                                   _mm256_cmp_pd (absU, _mm256_set1_pd (0.011), _CMP_LT_OQ));
    return _mm256_movemask_pd (on) != 0;
}

VAREVID_KNOB_AVX2_FUNCTION inline __m128i truncatedGrainCells (__m256d w) noexcept
{
    return _mm256_cvttpd_epi32 (_mm256_mul_pd (_mm256_set1_pd (-6700.0), w));
}

/** grainOffsets in eight lanes, with the real 32-bit multiply SSE2 lacks. */
VAREVID_KNOB_AVX2_FUNCTION inline __m256 grainOffsets (__m256i h) noexcept
{
    h = _mm256_xor_si256 (h, _mm256_srli_epi32 (h, 16));
    h = _mm256_mullo_epi32 (h, _mm256_set1_epi32 ((int) 0x7feb352du));
    h = _mm256_xor_si256 (h, _mm256_srli_epi32 (h, 15));
    h = _mm256_mullo_epi32 (h, _mm256_set1_epi32 ((int) 0x846ca68bu));
    h = _mm256_xor_si256 (h, _mm256_srli_epi32 (h, 16));
    const auto steps = _mm256_cvtepi32_ps (_mm256_and_si256 (h, _mm256_set1_epi32 (0xffff)));
    return _mm256_mul_ps (
        _mm256_set1_ps (0.004f),
        _mm256_sub_ps (_mm256_mul_ps (steps, _mm256_set1_ps (1.0f / 65535.0f)), _mm256_set1_ps (0.5f)));
}

struct GrainLanes8
{
    __m256 turned, mirrored;
};

/** grainOf for both pixels: the same cells, products and sums (see there why they are exact). */
VAREVID_KNOB_AVX2_FUNCTION inline GrainLanes8 grainOf (const TurnedSamples& s) noexcept
{
    const auto across = _mm256_madd_epi16 (
        halvesOf (truncatedGrainCells (s.u[0]), truncatedGrainCells (s.u[1])), _mm256_set1_epi32 (1973));
    const auto cellsAlong = halvesOf (truncatedGrainCells (s.v[0]), truncatedGrainCells (s.v[1]));
    const auto along = _mm256_madd_epi16 (_mm256_sub_epi32 (_mm256_set1_epi32 (19000), cellsAlong),
                                          _mm256_set1_epi32 (9277));
    const auto rest = _mm256_add_epi32 (_mm256_set1_epi32 ((int) (17000u * 1973u + 89173u)), along);
    return { grainOffsets (_mm256_sub_epi32 (rest, across)), grainOffsets (_mm256_add_epi32 (rest, across)) };
}

struct NormalLanes8
{
    __m256 x, y, z;
};

/** HeightMap::cellsAt for four points, their u and v in one register each: the scan's four-point
    form, with the fractions then rounded to single precision as cellsAt rounds them. */
VAREVID_KNOB_AVX2_FUNCTION inline HeightMap::CellPositions cellsAt (__m256d u, __m256d v) noexcept
{
    const auto cells = HeightMap::HeightSampler::cellsAt (u, v);
    return { cells.indices, _mm256_cvtpd_ps (cells.across), _mm256_cvtpd_ps (cells.down) };
}

/** Four points' corner pairs, each loaded as [corner across 0 | corner across 1], turned into one
    component per register: [the four points' corners across 0 | their corners across 1]. */
VAREVID_KNOB_AVX2_FUNCTION inline NormalLanes8 transposedCorners (__m256 p0, __m256 p1, __m256 p2,
                                                                  __m256 p3) noexcept
{
    const auto xy01 = _mm256_unpacklo_ps (p0, p1), xy23 = _mm256_unpacklo_ps (p2, p3);
    const auto zw01 = _mm256_unpackhi_ps (p0, p1), zw23 = _mm256_unpackhi_ps (p2, p3);
    return { _mm256_shuffle_ps (xy01, xy23, _MM_SHUFFLE (1, 0, 1, 0)),
             _mm256_shuffle_ps (xy01, xy23, _MM_SHUFFLE (3, 2, 3, 2)),
             _mm256_shuffle_ps (zw01, zw23, _MM_SHUFFLE (1, 0, 1, 0)) };
}

/** One component of a row of corners blended across for all eight points: from
    [a of points 0-3 | b of points 0-3] and the same of points 4-7, with the weights laid out alike,
    a times its weight plus b times its. */
VAREVID_KNOB_AVX2_FUNCTION inline __m256 blendAcross (__m256 low, __m256 high, __m256 weightsLow,
                                                      __m256 weightsHigh) noexcept
{
    const auto lowProducts = _mm256_mul_ps (low, weightsLow),
               highProducts = _mm256_mul_ps (high, weightsHigh);
    return _mm256_add_ps (_mm256_permute2f128_ps (lowProducts, highProducts, 0x20),
                          _mm256_permute2f128_ps (lowProducts, highProducts, 0x31));
}

VAREVID_KNOB_AVX2_FUNCTION inline __m256 blendDown (__m256 top, __m256 bottom, __m256 above,
                                                    __m256 down) noexcept
{
    return _mm256_add_ps (_mm256_mul_ps (top, above), _mm256_mul_ps (bottom, down));
}

/** Where the eight samples of two pixels fall in the map (the cells as HeightMap::cellsAt finds
    them), their grain, and whether any of a pixel's samples lies on the pointer line: all that the
    samples' positions alone decide. */
struct LocatedPair
{
    alignas (32) std::array<int32_t, 8> indices;
    __m256 across, down;
    GrainLanes8 grain;
    bool onPointer[2];
};

VAREVID_KNOB_AVX2_FUNCTION inline LocatedPair
    locatePixelPair (const HeightMap& map, const PairShadingInputs& in, const PixelPair& pair) noexcept
{
    const auto s = turnedSamples (in, pair);
    const auto cellsLow = cellsAt (s.u[0], s.v[0]);
    const auto cellsHigh = cellsAt (s.u[1], s.v[1]);

    LocatedPair located;
    _mm256_store_si256 (reinterpret_cast<__m256i*> (located.indices.data()),
                        halvesOf (cellsLow.indices, cellsHigh.indices));
    // The cells are asked for here, a round before they are read: a prefetch waits for nothing, so
    // those of a whole block are under way by the time mapNormals needs the first.
    for (const auto index : located.indices)
        for (int row = 0; row < 2; ++row)
            _mm_prefetch (reinterpret_cast<const char*> (map.corner ((size_t) index, row, 0)), _MM_HINT_T0);
    located.across = halvesOf (cellsLow.across, cellsHigh.across);
    located.down = halvesOf (cellsLow.down, cellsHigh.down);
    located.grain = grainOf (s);
    located.onPointer[0] = pair.nearPointer && touchesPointer (s.u[0], s.v[0]);
    located.onPointer[1] = pair.nearPointer && touchesPointer (s.u[1], s.v[1]);
    return located;
}

/** mapNormals for the eight samples of two pixels. A cell's corners across lie side by side in
    the map (see HeightMap::corner), so one 32-byte load reads two of them. */
VAREVID_KNOB_AVX2_FUNCTION inline NormalLanes8 mapNormals (const HeightMap& map,
                                                           const LocatedPair& located) noexcept
{
    const auto& indices = located.indices;
    const auto across = located.across, down = located.down;
    const auto before = _mm256_sub_ps (_mm256_set1_ps (1.0f), across);
    const auto above = _mm256_sub_ps (_mm256_set1_ps (1.0f), down);
    const auto weightsLow = _mm256_permute2f128_ps (before, across, 0x20);
    const auto weightsHigh = _mm256_permute2f128_ps (before, across, 0x31);

    NormalLanes8 rows[2];
    for (int row = 0; row < 2; ++row)
    {
        __m256 pairs[8];
        for (size_t i = 0; i < 8; ++i)
        {
            const auto* corner = map.corner ((size_t) indices[i], row, 0);
            jassert (map.corner ((size_t) indices[i], row, 1) == corner + 1);
            pairs[i] = _mm256_loadu_ps (&corner->nx);
        }
        const auto first = transposedCorners (pairs[0], pairs[1], pairs[2], pairs[3]);
        const auto second = transposedCorners (pairs[4], pairs[5], pairs[6], pairs[7]);
        rows[row] = { blendAcross (first.x, second.x, weightsLow, weightsHigh),
                      blendAcross (first.y, second.y, weightsLow, weightsHigh),
                      blendAcross (first.z, second.z, weightsLow, weightsHigh) };
    }

    return { blendDown (rows[0].x, rows[1].x, above, down), blendDown (rows[0].y, rows[1].y, above, down),
             blendDown (rows[0].z, rows[1].z, above, down) };
}

/** A light's direction rounded to single precision once, rather than for every pair. */
struct SingleLight
{
    float x, y, z;

    static SingleLight of (const Vec3& light) noexcept
    {
        return { (float) light.x, (float) light.y, (float) light.z };
    }
};

inline const SingleLight singleHalfVector = SingleLight::of (halfVector);
inline const SingleLight singleKeyLight = SingleLight::of (keyLight);
inline const SingleLight singleFillLight = SingleLight::of (fillLight);

/** n . light for eight normals. */
VAREVID_KNOB_AVX2_FUNCTION inline __m256 alongLight (__m256 nx, __m256 ny, __m256 nz,
                                                     const SingleLight& light) noexcept
{
    return _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (nx, _mm256_set1_ps (light.x)),
                                         _mm256_mul_ps (ny, _mm256_set1_ps (light.y))),
                          _mm256_mul_ps (nz, _mm256_set1_ps (light.z)));
}

/** turningGrooves out of line: few pixels have a turning groove, and its double-precision lobes
    need not be compiled for AVX2. */
VAREVID_KNOB_OUT_OF_LINE inline __m128 turningGroovesOf (const KnobSamples& samples, size_t first,
                                                         const FrameTurn& turn) noexcept
{
    return turningGrooves (samples, first, turn);
}

/** The fill light's share of a value and the rest, common to a frame and its mirror image. */
VAREVID_KNOB_AVX2_FUNCTION inline __m256 shadeOf (__m256 fill, __m256 dim, __m256 common) noexcept
{
    return _mm256_add_ps (
        _mm256_mul_ps (_mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (0.035f), clamp01x8 (fill)),
                                      _mm256_set1_ps (0.066f)),
                       dim),
        common);
}

/** The visibility of each pixel in its half, and the fill light's dimming by it. */
struct VisibilityLanes
{
    __m256 visibility, dim;
};

/** The visibility of a pair's pixels in a frame whose coarse visibility by covered pixel is given. */
VAREVID_KNOB_AVX2_FUNCTION inline VisibilityLanes visibilityOf (const PairShadingInputs& in,
                                                                const PixelPair& pair) noexcept
{
    const auto vis0 = in.coarse[pair.covered[0]], vis1 = in.coarse[pair.covered[1]];
    return { eachHalf ((float) vis0, (float) vis1),
             eachHalf ((float) (0.42 * vis0 + 0.58), (float) (0.42 * vis1 + 0.58)) };
}

/** shadePixelSingle for two pixels at once, from where they fall in the map and the normals there.
    A block's pixel pairs go through this in three rounds: all are located, then all their normals
    read, then all lit. The map reads of a pair then wait on nothing, and those of many pairs are
    under way at once. */
VAREVID_KNOB_AVX2_FUNCTION inline SinglePrecisionPair shadeMappedPair (const PairShadingInputs& in,
                                                                       const PixelPair& pair,
                                                                       const LocatedPair& located,
                                                                       const NormalLanes8& normals) noexcept
{
    SinglePrecisionPair result{};
    const auto& onPointer = located.onPointer;
    if (onPointer[0] && onPointer[1])
        return result;

    // The map normal turned back to the screen, normalised.
    const auto c = in.cosF, s = in.sinF;
    auto nx = _mm256_add_ps (_mm256_mul_ps (normals.x, c), _mm256_mul_ps (normals.y, s));
    auto ny = _mm256_sub_ps (_mm256_mul_ps (normals.y, c), _mm256_mul_ps (normals.x, s));
    auto nz = normals.z;
    const auto lengthSquared = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (nx, nx), _mm256_mul_ps (ny, ny)),
                                              _mm256_mul_ps (nz, nz));
    const auto shortNormals =
        _mm256_movemask_ps (_mm256_cmp_ps (lengthSquared, _mm256_set1_ps (0.81f), _CMP_LT_OQ));
    const auto scale = _mm256_div_ps (_mm256_set1_ps (1.0f), _mm256_sqrt_ps (lengthSquared));
    nx = _mm256_mul_ps (nx, scale);
    ny = _mm256_mul_ps (ny, scale);
    nz = _mm256_mul_ps (nz, scale);

    const auto highlight = highlightOf (alongLight (nx, ny, nz, singleHalfVector));
    const auto key = _mm256_add_ps (
        _mm256_mul_ps (_mm256_set1_ps (0.091f), clamp01x8 (alongLight (nx, ny, nz, singleKeyLight))),
        _mm256_mul_ps (_mm256_set1_ps (0.09f), pow40 (highlight)));
    const auto [visibility, dim] = visibilityOf (in, pair);
    const auto common = _mm256_mul_ps (key, visibility);

    // The mirror image's normal has the opposite x.
    const auto fillX = _mm256_mul_ps (nx, _mm256_set1_ps (singleFillLight.x));
    const auto fillYZ = _mm256_add_ps (_mm256_mul_ps (ny, _mm256_set1_ps (singleFillLight.y)),
                                       _mm256_mul_ps (nz, _mm256_set1_ps (singleFillLight.z)));

    const auto grooves = halvesOf (
        pair.turningGroove[0] ? turningGroovesOf (in.samples, pair.first[0], in.turn) : _mm_setzero_ps(),
        pair.turningGroove[1] ? turningGroovesOf (in.samples, pair.first[1], in.turn) : _mm_setzero_ps());
    const auto extra = _mm256_sub_ps (
        _mm256_add_ps (loadHalves (in.fixedShade + pair.first[0], in.fixedShade + pair.first[1]),
                       _mm256_mul_ps (loadHalves (in.rimShade + pair.first[0], in.rimShade + pair.first[1]),
                                      visibility)),
        grooves);
    const auto& grain = located.grain;
    const auto turnedValues = clamp01x8 (_mm256_add_ps (
        _mm256_add_ps (shadeOf (_mm256_add_ps (fillYZ, fillX), dim, common), extra), grain.turned));
    const auto mirroredValues = clamp01x8 (_mm256_add_ps (
        _mm256_add_ps (shadeOf (_mm256_sub_ps (fillYZ, fillX), dim, common), extra), grain.mirrored));

    // Bound of the highlight's power: 40 h^39 dotError with h raised by dotError.
    const auto h39 =
        pow39 (_mm256_min_ps (_mm256_add_ps (highlight, _mm256_set1_ps (dotError)), _mm256_set1_ps (1.0f)));

    result.means = meansOfHalves (turnedValues, mirroredValues, pair.count[0], pair.count[1]);
    for (int i = 0; i < 2; ++i)
    {
        const int count = pair.count[i];
        result.shaded[i] = !onPointer[i] && ((shortNormals >> (4 * i)) & 0xf) == 0;
        result.bound[i] = ringBound (meanOfHalf (h39, i, count));
    }
    return result;
}

/** shadeDomePixelSingle for two pixels at once. */
VAREVID_KNOB_AVX2_FUNCTION inline SinglePrecisionPair shadeDomePixelPair (const PairShadingInputs& in,
                                                                          const PixelPair& pair) noexcept
{
    const auto& first = pair.first;
    const auto turned = turnedSamples (in, pair);
    const auto [visibility, dim] = visibilityOf (in, pair);
    const auto common =
        _mm256_add_ps (_mm256_mul_ps (loadHalves (in.domeKey + first[0], in.domeKey + first[1]), visibility),
                       loadHalves (in.fixedShade + first[0], in.fixedShade + first[1]));
    const auto grain = grainOf (turned);
    const auto turnedValues = clamp01x8 (_mm256_add_ps (
        _mm256_add_ps (_mm256_mul_ps (loadHalves (in.domeFill + first[0], in.domeFill + first[1]), dim),
                       common),
        grain.turned));
    const auto mirroredValues = clamp01x8 (_mm256_add_ps (
        _mm256_add_ps (
            _mm256_mul_ps (loadHalves (in.domeFillMirrored + first[0], in.domeFillMirrored + first[1]), dim),
            common),
        grain.mirrored));

    SinglePrecisionPair result{};
    result.means = _mm256_mul_ps (sumsOfHalves (turnedValues, mirroredValues), _mm256_set1_ps (0.25f));
    for (int i = 0; i < 2; ++i)
    {
        result.shaded[i] = true;
        result.bound[i] = pair.domeBound[i];
    }
    return result;
}

/** The bounds of shadeDomePixelPair for both pixels of a pair on the plain dome, which come from
    the samples' stored lighting alone and so are the same in every frame: worked out once. */
VAREVID_KNOB_AVX2_FUNCTION inline void boundDomePair (const KnobSamples& samples, PixelPair& pair) noexcept
{
    const auto& first = pair.first;
    const auto h39 = pow39 (highlightOf (
        _mm256_add_ps (loadHalves (&samples.domeHighlight[first[0]], &samples.domeHighlight[first[1]]),
                       _mm256_set1_ps (dotErrorOnDome))));
    for (int i = 0; i < 2; ++i)
        pair.domeBound[i] = domeBound (sumOfHalf (h39, i) * 0.25f);
}

/** certainBytes for both pixels of a pair, in a frame and its mirror image at once: the same
    products, sums and tests, lane for lane. For each pixel, bits 0-3 of clear tell which of its
    channels in the frame are certain, bits 4-7 the same in the mirror image. */
struct PairBytes
{
    uint32_t turned[2], mirrored[2];
    int clear[2];
};

VAREVID_KNOB_AVX2_FUNCTION inline __m256 certainChannels (__m256i whole, __m256 t, float bound) noexcept
{
    const auto fraction = _mm256_sub_ps (t, _mm256_cvtepi32_ps (whole));
    const auto margin = _mm256_set1_ps (byteMargin (bound));
    return _mm256_and_ps (
        _mm256_cmp_ps (fraction, margin, _CMP_GT_OQ),
        _mm256_cmp_ps (fraction, _mm256_sub_ps (_mm256_set1_ps (1.0f), margin), _CMP_LT_OQ));
}

VAREVID_KNOB_AVX2_FUNCTION inline PairBytes certainBytes (const SinglePrecisionPair& pair) noexcept
{
    const auto factors = _mm256_setr_ps (0.995f * 255.0f, 255.0f, 0.94f * 255.0f, 0.0f, 0.995f * 255.0f,
                                         255.0f, 0.94f * 255.0f, 0.0f);
    const auto offsets = _mm256_setr_ps (0.5f, 0.5f, 0.5f, 255.5f, 0.5f, 0.5f, 0.5f, 255.5f);

    // Each pixel's mean values spread over its lanes: [turned x 4 | mirrored x 4].
    const __m256i spread[2] = { _mm256_setr_epi32 (0, 0, 0, 0, 2, 2, 2, 2),
                                _mm256_setr_epi32 (4, 4, 4, 4, 6, 6, 6, 6) };
    __m256i whole[2];
    int clear[2];
    for (int i = 0; i < 2; ++i)
    {
        const auto t = _mm256_add_ps (
            _mm256_mul_ps (_mm256_permutevar8x32_ps (pair.means, spread[i]), factors), offsets);
        whole[i] = _mm256_cvttps_epi32 (t);
        clear[i] = _mm256_movemask_ps (certainChannels (whole[i], t, pair.bound[i]));
    }

    // Per half: [first pixel's words, second pixel's], then their bytes.
    const auto words = _mm256_packs_epi32 (whole[0], whole[1]);
    const auto bytes = _mm256_packus_epi16 (words, words);
    return { { (uint32_t) _mm256_extract_epi32 (bytes, 0), (uint32_t) _mm256_extract_epi32 (bytes, 1) },
             { (uint32_t) _mm256_extract_epi32 (bytes, 4), (uint32_t) _mm256_extract_epi32 (bytes, 5) },
             { clear[0], clear[1] } };
}
#endif
} // namespace varevid::knob::timeknob
