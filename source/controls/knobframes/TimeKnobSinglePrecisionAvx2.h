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
// The first pixel of a pair in the low four lanes and the second in the high four. The values are
// those of TimeKnobLanes.h, as on SSE2; what is AVX2's own here is where the lanes come from (a
// 32-byte load reads two corners of the map at once) and how each pixel's lanes are summed, in the
// same pairs as sumOfLanes. certainBytes makes the same products and tests lane for lane. So each
// lane holds exactly the float the SSE2 shading gives for that sample, the bounds hold unchanged,
// and so do the bytes they decide. The loops that call these are VAREVID_KNOB_AVX2_LOOP.

using Floats8 = simd::avx2::Floats;
using Doubles4 = simd::avx2::Doubles;
using Ints8 = simd::avx2::Ints;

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

VAREVID_KNOB_AVX2_FUNCTION inline Floats8 loadHalves (const float* low, const float* high) noexcept
{
    return { halvesOf (_mm_loadu_ps (low), _mm_loadu_ps (high)) };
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
    return meanOfLanes (Floats{ halfOf (lanes, half) }, count);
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
    Doubles4 cosA, sinA; // the samples' turn
    Floats8 cosF, sinF;  // the normals' turn back, in single precision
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
             Doubles4::all (turn.rot.cosA),
             Doubles4::all (turn.rot.sinA),
             Floats8::all ((float) turn.rot.cosA),
             Floats8::all ((float) turn.rot.sinA) };
}

/** The screen samples of both pixels turned into the knob's frame, in double precision: one
    register of four samples per pixel. */
struct TurnedSamples
{
    KnobPoints<Doubles4> pixel[2];

    GrainLanes<Floats8> grain() const noexcept
    {
        return grainOf<Floats8> (grainCells<Ints8> (pixel[0].u, pixel[1].u),
                                 grainCells<Ints8> (pixel[0].v, pixel[1].v));
    }
};

VAREVID_KNOB_AVX2_FUNCTION inline TurnedSamples turnedSamples (const PairShadingInputs& in,
                                                               const PixelPair& pair) noexcept
{
    TurnedSamples turned;
    for (size_t i = 0; i < 2; ++i)
        turned.pixel[i] = turnedIntoKnob (Doubles4::load (in.x + pair.first[i]),
                                          Doubles4::load (in.y + pair.first[i]), in.cosA, in.sinA);
    return turned;
}

/** HeightMap::cellsAt for four points, their u and v in one register each: the scan's four-point
    form, with the fractions then rounded to single precision as cellsAt rounds them. */
VAREVID_KNOB_AVX2_FUNCTION inline HeightMap::CellPositions cellsAt (__m256d u, __m256d v) noexcept
{
    const auto cells = HeightMap::HeightSampler::cellsAt (u, v);
    return { cells.indices, _mm256_cvtpd_ps (cells.across), _mm256_cvtpd_ps (cells.down) };
}

/** Four points' corner pairs, each loaded as [corner across 0 | corner across 1], turned into one
    component per register: [the four points' corners across 0 | their corners across 1]. */
VAREVID_KNOB_AVX2_FUNCTION inline NormalLanes<Floats8> transposedCorners (__m256 p0, __m256 p1, __m256 p2,
                                                                          __m256 p3) noexcept
{
    const auto xy01 = _mm256_unpacklo_ps (p0, p1), xy23 = _mm256_unpacklo_ps (p2, p3);
    const auto zw01 = _mm256_unpackhi_ps (p0, p1), zw23 = _mm256_unpackhi_ps (p2, p3);
    return { { _mm256_shuffle_ps (xy01, xy23, _MM_SHUFFLE (1, 0, 1, 0)) },
             { _mm256_shuffle_ps (xy01, xy23, _MM_SHUFFLE (3, 2, 3, 2)) },
             { _mm256_shuffle_ps (zw01, zw23, _MM_SHUFFLE (1, 0, 1, 0)) } };
}

/** One component of a row of corners blended across for all eight points: from
    [a of points 0-3 | b of points 0-3] and the same of points 4-7, with the weights laid out alike,
    a times its weight plus b times its (the products and sum of blended, the halves moved). */
VAREVID_KNOB_AVX2_FUNCTION inline Floats8 blendAcross (Floats8 low, Floats8 high, Floats8 weightsLow,
                                                       Floats8 weightsHigh) noexcept
{
    const auto lowProducts = low * weightsLow, highProducts = high * weightsHigh;
    return Floats8{ _mm256_permute2f128_ps (lowProducts.lanes, highProducts.lanes, 0x20) } +
           Floats8{ _mm256_permute2f128_ps (lowProducts.lanes, highProducts.lanes, 0x31) };
}

/** Where the eight samples of two pixels fall in the map (the cells as HeightMap::cellsAt finds
    them), their grain, and whether any of a pixel's samples lies on the pointer line: all that the
    samples' positions alone decide. */
struct LocatedPair
{
    alignas (32) std::array<int32_t, 8> indices;
    __m256 across, down;
    GrainLanes<Floats8> grain;
    bool onPointer[2];
};

VAREVID_KNOB_AVX2_FUNCTION inline LocatedPair
    locatePixelPair (const HeightMap& map, const PairShadingInputs& in, const PixelPair& pair) noexcept
{
    const auto s = turnedSamples (in, pair);
    const auto cellsLow = cellsAt (s.pixel[0].u.lanes, s.pixel[0].v.lanes);
    const auto cellsHigh = cellsAt (s.pixel[1].u.lanes, s.pixel[1].v.lanes);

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
    located.grain = s.grain();
    located.onPointer[0] = pair.nearPointer && lanesOnPointer (s.pixel[0]) != 0;
    located.onPointer[1] = pair.nearPointer && lanesOnPointer (s.pixel[1]) != 0;
    return located;
}

/** mapNormals for the eight samples of two pixels. A cell's corners across lie side by side in
    the map (see HeightMap::corner), so one 32-byte load reads two of them. */
VAREVID_KNOB_AVX2_FUNCTION inline NormalLanes<Floats8> mapNormals (const HeightMap& map,
                                                                   const LocatedPair& located) noexcept
{
    const auto& indices = located.indices;
    const Floats8 across{ located.across }, down{ located.down };
    const auto before = Floats8::all (1.0f) - across, above = Floats8::all (1.0f) - down;
    const Floats8 weightsLow{ _mm256_permute2f128_ps (before.lanes, across.lanes, 0x20) };
    const Floats8 weightsHigh{ _mm256_permute2f128_ps (before.lanes, across.lanes, 0x31) };

    NormalLanes<Floats8> rows[2];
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

    return blended (rows[0], rows[1], above, down);
}

/** turningGrooves out of line: few pixels have a turning groove, and its double-precision lobes
    need not be compiled for AVX2. */
VAREVID_KNOB_OUT_OF_LINE inline __m128 turningGroovesOf (const KnobSamples& samples, size_t first,
                                                         const FrameTurn& turn) noexcept
{
    return turningGrooves (samples, first, turn).lanes;
}

/** The visibility of each pixel in its half, and the fill light's dimming by it. */
struct VisibilityLanes
{
    Floats8 visibility, dim;
};

/** The visibility of a pair's pixels in a frame whose coarse visibility by covered pixel is given. */
VAREVID_KNOB_AVX2_FUNCTION inline VisibilityLanes visibilityOf (const PairShadingInputs& in,
                                                                const PixelPair& pair) noexcept
{
    const auto vis0 = in.coarse[pair.covered[0]], vis1 = in.coarse[pair.covered[1]];
    return { { eachHalf ((float) vis0, (float) vis1) },
             { eachHalf ((float) lighting::fillShade (vis0), (float) lighting::fillShade (vis1)) } };
}

/** shadePixelSingle for two pixels at once, from where they fall in the map and the normals there.
    A block's pixel pairs go through this in three rounds: all are located, then all their normals
    read, then all lit. The map reads of a pair then wait on nothing, and those of many pairs are
    under way at once. */
VAREVID_KNOB_AVX2_FUNCTION inline SinglePrecisionPair
    shadeMappedPair (const PairShadingInputs& in, const PixelPair& pair, const LocatedPair& located,
                     const NormalLanes<Floats8>& normals) noexcept
{
    SinglePrecisionPair result{};
    const auto& onPointer = located.onPointer;
    if (onPointer[0] && onPointer[1])
        return result;

    const auto [visibility, dim] = visibilityOf (in, pair);
    const Floats8 grooves{ halvesOf (
        pair.turningGroove[0] ? turningGroovesOf (in.samples, pair.first[0], in.turn) : _mm_setzero_ps(),
        pair.turningGroove[1] ? turningGroovesOf (in.samples, pair.first[1], in.turn) : _mm_setzero_ps()) };
    const auto extra = extraShade (loadHalves (in.fixedShade + pair.first[0], in.fixedShade + pair.first[1]),
                                   loadHalves (in.rimShade + pair.first[0], in.rimShade + pair.first[1]),
                                   visibility, grooves);
    const auto values = lit (normals, in.cosF, in.sinF, visibility, dim, extra, located.grain, dotError);

    result.means = meansOfHalves (values.turned.lanes, values.mirrored.lanes, pair.count[0], pair.count[1]);
    for (int i = 0; i < 2; ++i)
    {
        const int count = pair.count[i];
        result.shaded[i] = !onPointer[i] && ((values.shortNormals >> (4 * i)) & 0xf) == 0;
        result.bound[i] = ringBound (meanOfHalf (values.h39.lanes, i, count));
    }
    return result;
}

/** shadeDomePixelSingle for two pixels at once. */
VAREVID_KNOB_AVX2_FUNCTION inline SinglePrecisionPair shadeDomePixelPair (const PairShadingInputs& in,
                                                                          const PixelPair& pair) noexcept
{
    const auto& first = pair.first;
    const auto [visibility, dim] = visibilityOf (in, pair);
    const auto common = domeCommon (loadHalves (in.domeKey + first[0], in.domeKey + first[1]), visibility,
                                    loadHalves (in.fixedShade + first[0], in.fixedShade + first[1]));
    const auto grain = turnedSamples (in, pair).grain();
    const auto turnedValues =
        domeValues (loadHalves (in.domeFill + first[0], in.domeFill + first[1]), dim, common, grain.turned);
    const auto mirroredValues =
        domeValues (loadHalves (in.domeFillMirrored + first[0], in.domeFillMirrored + first[1]), dim, common,
                    grain.mirrored);

    SinglePrecisionPair result{};
    result.means =
        _mm256_mul_ps (sumsOfHalves (turnedValues.lanes, mirroredValues.lanes), _mm256_set1_ps (0.25f));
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
    const auto h39 = boundPower (
        highlightOf (loadHalves (&samples.domeHighlight[first[0]], &samples.domeHighlight[first[1]]) +
                     Floats8::all (dotErrorOnDome)));
    for (int i = 0; i < 2; ++i)
        pair.domeBound[i] = domeBound (sumOfHalf (h39.lanes, i) * 0.25f);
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
    const auto factors = _mm256_setr_ps (
        (float) lighting::blueShare * 255.0f, 255.0f, (float) lighting::redShare * 255.0f, 0.0f,
        (float) lighting::blueShare * 255.0f, 255.0f, (float) lighting::redShare * 255.0f, 0.0f);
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
