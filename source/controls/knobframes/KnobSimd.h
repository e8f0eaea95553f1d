#pragma once

#include "controls/knobframes/KnobAvx2.h"
#include "controls/knobframes/KnobShadingMath.h"

#include <juce_core/juce_core.h>

#include <cstdint>

// A small vector wrapper for the time knob's single-precision shading: floats, doubles and 32-bit
// integers in the lanes of an SSE2 register (sse2::Floats, Doubles, Ints) or of an AVX2 register
// (avx2::...), with the same operations under the same names, so that the shading is written once
// (TimeKnobLanes.h) for either width.
//
// Contract: every operation is the one IEEE operation of its name, lane by lane, and nothing more:
// no operation is fused with another (there is no multiply-add), none is reordered, and a lane's
// result depends on that lane alone. So the shading gives each lane the same float at either width,
// as its error bounds (docs/time-knob-error-bound.md) assume. The renderer's sources are compiled
// with floating-point contraction off, so that the compiler does not fuse the wrapper's
// multiplications and additions either where the target has fused multiply-adds.
//
// The AVX2 operations are compiled for AVX2 alone (see KnobAvx2.h) and are not forced inline: code
// written over the wrapper is plain x86-64 code, and it is pulled into the AVX2 loops, operations
// and all, by VAREVID_KNOB_AVX2_LOOP, which inlines everything a loop calls.
namespace varevid::knob::simd
{
#if VAREVID_KNOB_SSE2
namespace sse2
{
    struct Floats
    {
        __m128 lanes;

        static constexpr int size = 4;

        static forcedinline Floats all (float v) noexcept { return { _mm_set1_ps (v) }; }
        static forcedinline Floats load (const float* p) noexcept { return { _mm_loadu_ps (p) }; }

        friend forcedinline Floats operator+ (Floats a, Floats b) noexcept
        {
            return { _mm_add_ps (a.lanes, b.lanes) };
        }
        friend forcedinline Floats operator- (Floats a, Floats b) noexcept
        {
            return { _mm_sub_ps (a.lanes, b.lanes) };
        }
        friend forcedinline Floats operator* (Floats a, Floats b) noexcept
        {
            return { _mm_mul_ps (a.lanes, b.lanes) };
        }
        friend forcedinline Floats operator/ (Floats a, Floats b) noexcept
        {
            return { _mm_div_ps (a.lanes, b.lanes) };
        }
        friend forcedinline Floats sqrt (Floats a) noexcept { return { _mm_sqrt_ps (a.lanes) }; }

        /** b where a is not above it (a NaN in a gives b). */
        friend forcedinline Floats atLeast (Floats a, Floats b) noexcept
        {
            return { _mm_max_ps (a.lanes, b.lanes) };
        }
        /** b where a is not below it (a NaN in a gives b). */
        friend forcedinline Floats atMost (Floats a, Floats b) noexcept
        {
            return { _mm_min_ps (a.lanes, b.lanes) };
        }

        /** v clamped to 0..1 as the scalar clamp01 does it: the maximum with 0 first, then the
            minimum with 1. */
        friend forcedinline Floats clamp01 (Floats v) noexcept
        {
            return atMost (atLeast (v, all (0.0f)), all (1.0f));
        }

        /** One bit per lane, lane 0 lowest: whether a < b there. */
        friend forcedinline int lanesBelow (Floats a, Floats b) noexcept
        {
            return _mm_movemask_ps (_mm_cmplt_ps (a.lanes, b.lanes));
        }
    };

    struct Doubles
    {
        __m128d lanes;

        static constexpr int size = 2;

        static forcedinline Doubles all (double v) noexcept { return { _mm_set1_pd (v) }; }
        static forcedinline Doubles load (const double* p) noexcept { return { _mm_loadu_pd (p) }; }

        friend forcedinline Doubles operator+ (Doubles a, Doubles b) noexcept
        {
            return { _mm_add_pd (a.lanes, b.lanes) };
        }
        friend forcedinline Doubles operator- (Doubles a, Doubles b) noexcept
        {
            return { _mm_sub_pd (a.lanes, b.lanes) };
        }
        friend forcedinline Doubles operator* (Doubles a, Doubles b) noexcept
        {
            return { _mm_mul_pd (a.lanes, b.lanes) };
        }
        friend forcedinline Doubles abs (Doubles a) noexcept
        {
            return { _mm_andnot_pd (_mm_set1_pd (-0.0), a.lanes) };
        }

        /** One bit per lane, lane 0 lowest: whether low < a < high there. */
        friend forcedinline int lanesBetween (Doubles a, double low, double high) noexcept
        {
            return _mm_movemask_pd (_mm_and_pd (_mm_cmpgt_pd (a.lanes, _mm_set1_pd (low)),
                                                _mm_cmplt_pd (a.lanes, _mm_set1_pd (high))));
        }

        /** One bit per lane: whether a < b there. */
        friend forcedinline int lanesBelow (Doubles a, double b) noexcept
        {
            return _mm_movemask_pd (_mm_cmplt_pd (a.lanes, _mm_set1_pd (b)));
        }
    };

    /** 32-bit integers in wrap-around arithmetic. */
    struct Ints
    {
        __m128i lanes;

        static constexpr int size = 4;

        static forcedinline Ints all (int32_t v) noexcept { return { _mm_set1_epi32 (v) }; }

        /** Two registers of doubles, each lane truncated towards zero (all within int32_t). */
        static forcedinline Ints truncated (Doubles low, Doubles high) noexcept
        {
            return { _mm_unpacklo_epi64 (_mm_cvttpd_epi32 (low.lanes), _mm_cvttpd_epi32 (high.lanes)) };
        }

        friend forcedinline Ints operator+ (Ints a, Ints b) noexcept
        {
            return { _mm_add_epi32 (a.lanes, b.lanes) };
        }
        friend forcedinline Ints operator- (Ints a, Ints b) noexcept
        {
            return { _mm_sub_epi32 (a.lanes, b.lanes) };
        }
        friend forcedinline Ints operator^ (Ints a, Ints b) noexcept
        {
            return { _mm_xor_si128 (a.lanes, b.lanes) };
        }
        friend forcedinline Ints operator& (Ints a, Ints b) noexcept
        {
            return { _mm_and_si128 (a.lanes, b.lanes) };
        }

        /** Logical (unsigned) shift right. */
        friend forcedinline Ints operator>> (Ints a, int bits) noexcept
        {
            return { _mm_srli_epi32 (a.lanes, bits) };
        }

        /** The low 32 bits of the lane products, which SSE2 has only for two lanes at a time. */
        friend forcedinline Ints multiplyLow32 (Ints a, Ints b) noexcept
        {
            const auto even = _mm_mul_epu32 (a.lanes, b.lanes);
            const auto odd = _mm_mul_epu32 (_mm_srli_epi64 (a.lanes, 32), _mm_srli_epi64 (b.lanes, 32));
            return { _mm_unpacklo_epi32 (_mm_shuffle_epi32 (even, _MM_SHUFFLE (0, 0, 2, 0)),
                                         _mm_shuffle_epi32 (odd, _MM_SHUFFLE (0, 0, 2, 0))) };
        }

        /** a b for lanes whose values fit 16 bits (signed), from one 16-bit multiply-add. */
        friend forcedinline Ints multiplySmall (Ints a, Ints b) noexcept
        {
            return { _mm_madd_epi16 (a.lanes, b.lanes) };
        }

        friend forcedinline Floats toFloats (Ints a) noexcept { return { _mm_cvtepi32_ps (a.lanes) }; }
    };
} // namespace sse2
#endif

#if VAREVID_KNOB_AVX2
namespace avx2
{
    struct Floats
    {
        __m256 lanes;

        static constexpr int size = 8;

        VAREVID_KNOB_AVX2_FUNCTION static Floats all (float v) noexcept { return { _mm256_set1_ps (v) }; }
        VAREVID_KNOB_AVX2_FUNCTION static Floats load (const float* p) noexcept
        {
            return { _mm256_loadu_ps (p) };
        }

        /** The low four lanes from one SSE2 register, the high four from another. */
        VAREVID_KNOB_AVX2_FUNCTION static Floats halves (sse2::Floats low, sse2::Floats high) noexcept
        {
            return { _mm256_insertf128_ps (_mm256_castps128_ps256 (low.lanes), high.lanes, 1) };
        }

        VAREVID_KNOB_AVX2_FUNCTION friend Floats operator+ (Floats a, Floats b) noexcept
        {
            return { _mm256_add_ps (a.lanes, b.lanes) };
        }
        VAREVID_KNOB_AVX2_FUNCTION friend Floats operator- (Floats a, Floats b) noexcept
        {
            return { _mm256_sub_ps (a.lanes, b.lanes) };
        }
        VAREVID_KNOB_AVX2_FUNCTION friend Floats operator* (Floats a, Floats b) noexcept
        {
            return { _mm256_mul_ps (a.lanes, b.lanes) };
        }
        VAREVID_KNOB_AVX2_FUNCTION friend Floats operator/ (Floats a, Floats b) noexcept
        {
            return { _mm256_div_ps (a.lanes, b.lanes) };
        }
        VAREVID_KNOB_AVX2_FUNCTION friend Floats sqrt (Floats a) noexcept
        {
            return { _mm256_sqrt_ps (a.lanes) };
        }
        VAREVID_KNOB_AVX2_FUNCTION friend Floats atLeast (Floats a, Floats b) noexcept
        {
            return { _mm256_max_ps (a.lanes, b.lanes) };
        }
        VAREVID_KNOB_AVX2_FUNCTION friend Floats atMost (Floats a, Floats b) noexcept
        {
            return { _mm256_min_ps (a.lanes, b.lanes) };
        }

        VAREVID_KNOB_AVX2_FUNCTION friend Floats clamp01 (Floats v) noexcept
        {
            return atMost (atLeast (v, all (0.0f)), all (1.0f));
        }

        VAREVID_KNOB_AVX2_FUNCTION friend int lanesBelow (Floats a, Floats b) noexcept
        {
            return _mm256_movemask_ps (_mm256_cmp_ps (a.lanes, b.lanes, _CMP_LT_OQ));
        }
    };

    struct Doubles
    {
        __m256d lanes;

        static constexpr int size = 4;

        VAREVID_KNOB_AVX2_FUNCTION static Doubles all (double v) noexcept { return { _mm256_set1_pd (v) }; }
        VAREVID_KNOB_AVX2_FUNCTION static Doubles load (const double* p) noexcept
        {
            return { _mm256_loadu_pd (p) };
        }

        VAREVID_KNOB_AVX2_FUNCTION friend Doubles operator+ (Doubles a, Doubles b) noexcept
        {
            return { _mm256_add_pd (a.lanes, b.lanes) };
        }
        VAREVID_KNOB_AVX2_FUNCTION friend Doubles operator- (Doubles a, Doubles b) noexcept
        {
            return { _mm256_sub_pd (a.lanes, b.lanes) };
        }
        VAREVID_KNOB_AVX2_FUNCTION friend Doubles operator* (Doubles a, Doubles b) noexcept
        {
            return { _mm256_mul_pd (a.lanes, b.lanes) };
        }
        VAREVID_KNOB_AVX2_FUNCTION friend Doubles operator/ (Doubles a, Doubles b) noexcept
        {
            return { _mm256_div_pd (a.lanes, b.lanes) };
        }
        VAREVID_KNOB_AVX2_FUNCTION friend Doubles abs (Doubles a) noexcept
        {
            return { _mm256_andnot_pd (_mm256_set1_pd (-0.0), a.lanes) };
        }

        VAREVID_KNOB_AVX2_FUNCTION friend int lanesBetween (Doubles a, double low, double high) noexcept
        {
            return _mm256_movemask_pd (
                _mm256_and_pd (_mm256_cmp_pd (a.lanes, _mm256_set1_pd (low), _CMP_GT_OQ),
                               _mm256_cmp_pd (a.lanes, _mm256_set1_pd (high), _CMP_LT_OQ)));
        }

        VAREVID_KNOB_AVX2_FUNCTION friend int lanesBelow (Doubles a, double b) noexcept
        {
            return _mm256_movemask_pd (_mm256_cmp_pd (a.lanes, _mm256_set1_pd (b), _CMP_LT_OQ));
        }
    };

    struct Ints
    {
        __m256i lanes;

        static constexpr int size = 8;

        VAREVID_KNOB_AVX2_FUNCTION static Ints all (int32_t v) noexcept { return { _mm256_set1_epi32 (v) }; }

        /** Two registers of doubles, each lane truncated towards zero (all within int32_t). */
        VAREVID_KNOB_AVX2_FUNCTION static Ints truncated (Doubles low, Doubles high) noexcept
        {
            return { _mm256_inserti128_si256 (_mm256_castsi128_si256 (_mm256_cvttpd_epi32 (low.lanes)),
                                              _mm256_cvttpd_epi32 (high.lanes), 1) };
        }

        VAREVID_KNOB_AVX2_FUNCTION friend Ints operator+ (Ints a, Ints b) noexcept
        {
            return { _mm256_add_epi32 (a.lanes, b.lanes) };
        }
        VAREVID_KNOB_AVX2_FUNCTION friend Ints operator- (Ints a, Ints b) noexcept
        {
            return { _mm256_sub_epi32 (a.lanes, b.lanes) };
        }
        VAREVID_KNOB_AVX2_FUNCTION friend Ints operator^ (Ints a, Ints b) noexcept
        {
            return { _mm256_xor_si256 (a.lanes, b.lanes) };
        }
        VAREVID_KNOB_AVX2_FUNCTION friend Ints operator& (Ints a, Ints b) noexcept
        {
            return { _mm256_and_si256 (a.lanes, b.lanes) };
        }
        VAREVID_KNOB_AVX2_FUNCTION friend Ints operator>> (Ints a, int bits) noexcept
        {
            return { _mm256_srli_epi32 (a.lanes, bits) };
        }
        VAREVID_KNOB_AVX2_FUNCTION friend Ints multiplyLow32 (Ints a, Ints b) noexcept
        {
            return { _mm256_mullo_epi32 (a.lanes, b.lanes) };
        }
        VAREVID_KNOB_AVX2_FUNCTION friend Ints multiplySmall (Ints a, Ints b) noexcept
        {
            return { _mm256_madd_epi16 (a.lanes, b.lanes) };
        }
        VAREVID_KNOB_AVX2_FUNCTION friend Floats toFloats (Ints a) noexcept
        {
            return { _mm256_cvtepi32_ps (a.lanes) };
        }
    };
} // namespace avx2
#endif

} // namespace varevid::knob::simd

#if VAREVID_KNOB_AVX2 && (defined(__GNUC__) || defined(__clang__))
/** Marks a loop compiled for AVX2 into which everything it calls is inlined, the wrapper's code
    included (flatten: the compilers inline no AVX2 function into one that is not, so the shading
    written over the wrapper is inlined into the loop rather than the wrapper into the shading). */
#define VAREVID_KNOB_AVX2_LOOP VAREVID_KNOB_AVX2_FUNCTION __attribute__ ((flatten))
#elif VAREVID_KNOB_AVX2
#define VAREVID_KNOB_AVX2_LOOP
#endif
