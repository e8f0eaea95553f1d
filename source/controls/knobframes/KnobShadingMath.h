#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define VAREVID_KNOB_SSE2 1
#else
#define VAREVID_KNOB_SSE2 0
#endif

/** Small numeric helpers shared by the two knob renderers. Everything here is a pure function of its
    arguments so that a frame comes out the same on every thread and in every run. */
namespace varevid::knob
{
struct Vec3
{
    double x = 0.0, y = 0.0, z = 0.0;
};

inline double dot (Vec3 a, Vec3 b) noexcept
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

/** Unit vector along v; the squared length is floored so that a degenerate vector stays finite. */
inline Vec3 normalised (Vec3 v) noexcept
{
    const auto scale = 1.0 / std::sqrt (std::max (dot (v, v), 1.0e-12));
    return { v.x * scale, v.y * scale, v.z * scale };
}

/** v clamped to 0..1 (a negative zero comes out as +0). The shading clamps values whose sign
    changes from sample to sample, where a branch would be mispredicted again and again, so on SSE2
    this is a branch-free minimum and maximum. */
inline double clamp01 (double v) noexcept
{
#if VAREVID_KNOB_SSE2
    return _mm_cvtsd_f64 (_mm_min_sd (_mm_max_sd (_mm_set_sd (v), _mm_setzero_pd()), _mm_set_sd (1.0)));
#else
    return std::clamp (v, 0.0, 1.0);
#endif
}

/** Hermite smoothstep of u clamped to 0..1. */
inline double smooth01 (double u) noexcept
{
    const auto t = clamp01 (u);
    return t * t * (3.0 - 2.0 * t);
}

inline double square (double v) noexcept
{
    return v * v;
}

/** exp (-(d / width)^2): the soft bands the shading is built from. */
inline double gaussian (double d, double width) noexcept
{
    return std::exp (-square (d / width));
}

/** v^40 by repeated squaring: the specular exponent of both knobs. */
template <typename Value>
Value pow40 (const Value& v) noexcept
{
    const auto v2 = v * v;
    const auto v5 = v2 * v2 * v;
    const auto v10 = v5 * v5;
    const auto v20 = v10 * v10;
    return v20 * v20;
}

/** Two doubles worked on side by side: an SSE2 register where there is one, else a plain pair.
    The arithmetic is IEEE double either way, lane for lane the same as on single doubles, so
    the results do not depend on which is used. */
struct DoublePair
{
#if VAREVID_KNOB_SSE2
    __m128d lanes;

    static DoublePair of (double a, double b) noexcept
    {
        return { _mm_set_pd (b, a) };
    }
    static DoublePair all (double a) noexcept
    {
        return { _mm_set1_pd (a) };
    }
    double first() const noexcept
    {
        return _mm_cvtsd_f64 (lanes);
    }
    double second() const noexcept
    {
        return _mm_cvtsd_f64 (_mm_unpackhi_pd (lanes, lanes));
    }

    friend DoublePair operator+ (DoublePair a, DoublePair b) noexcept
    {
        return { _mm_add_pd (a.lanes, b.lanes) };
    }
    friend DoublePair operator- (DoublePair a, DoublePair b) noexcept
    {
        return { _mm_sub_pd (a.lanes, b.lanes) };
    }
    friend DoublePair operator* (DoublePair a, DoublePair b) noexcept
    {
        return { _mm_mul_pd (a.lanes, b.lanes) };
    }
    friend DoublePair operator/ (DoublePair a, DoublePair b) noexcept
    {
        return { _mm_div_pd (a.lanes, b.lanes) };
    }
    friend DoublePair sqrt (DoublePair a) noexcept
    {
        return { _mm_sqrt_pd (a.lanes) };
    }
    friend DoublePair operator- (DoublePair a) noexcept
    {
        return { _mm_xor_pd (a.lanes, _mm_set1_pd (-0.0)) };
    }

    /** b where a is not above it, as the scalar clamp01 does. */
    friend DoublePair atLeast (DoublePair a, DoublePair b) noexcept
    {
        return { _mm_max_pd (a.lanes, b.lanes) };
    }
    friend DoublePair atMost (DoublePair a, DoublePair b) noexcept
    {
        return { _mm_min_pd (a.lanes, b.lanes) };
    }
#else
    double a, b;

    static DoublePair of (double x, double y) noexcept
    {
        return { x, y };
    }
    static DoublePair all (double x) noexcept
    {
        return { x, x };
    }
    double first() const noexcept
    {
        return a;
    }
    double second() const noexcept
    {
        return b;
    }

    friend DoublePair operator+ (DoublePair x, DoublePair y) noexcept
    {
        return { x.a + y.a, x.b + y.b };
    }
    friend DoublePair operator- (DoublePair x, DoublePair y) noexcept
    {
        return { x.a - y.a, x.b - y.b };
    }
    friend DoublePair operator* (DoublePair x, DoublePair y) noexcept
    {
        return { x.a * y.a, x.b * y.b };
    }
    friend DoublePair operator/ (DoublePair x, DoublePair y) noexcept
    {
        return { x.a / y.a, x.b / y.b };
    }
    friend DoublePair sqrt (DoublePair x) noexcept
    {
        return { std::sqrt (x.a), std::sqrt (x.b) };
    }
    friend DoublePair operator- (DoublePair x) noexcept
    {
        return { -x.a, -x.b };
    }
    friend DoublePair atLeast (DoublePair x, DoublePair y) noexcept
    {
        return { std::max (x.a, y.a), std::max (x.b, y.b) };
    }
    friend DoublePair atMost (DoublePair x, DoublePair y) noexcept
    {
        return { std::min (x.a, y.a), std::min (x.b, y.b) };
    }
#endif
};

inline DoublePair clamp01 (DoublePair v) noexcept
{
    return atMost (atLeast (v, DoublePair::all (0.0)), DoublePair::all (1.0));
}

/** Integer hash that turns a grid cell into surface grain. */
inline uint32_t mixGrain (uint32_t h) noexcept
{
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

/** Grain brightness offset (+-0.002) from a mixed hash. Scaled by the reciprocal rather than
    divided: of the 65536 offsets 23 move by a unit in the last place (4e-19), far below a byte. */
inline double grainOffset (uint32_t mixed) noexcept
{
    constexpr double perStep = 1.0 / 65535.0;
    return 0.004 * (static_cast<double> (mixed & 0xffffu) * perStep - 0.5);
}

/** grainOffset (mixGrain (h)) of two hashes at once, in the lanes of a pair: on SSE2 the two
    32-bit hashes ride in the low halves of 64-bit lanes, where the unsigned 32 x 32-bit
    multiplies SSE2 has keep the wrap-around arithmetic exact. */
inline DoublePair grainOffsets (uint32_t first, uint32_t second) noexcept
{
#if VAREVID_KNOB_SSE2
    const auto low32 = _mm_set_epi32 (0, -1, 0, -1);
    const auto multiply = [low32] (__m128i h, uint32_t factor)
    { return _mm_and_si128 (_mm_mul_epu32 (h, _mm_set1_epi32 ((int) factor)), low32); };

    auto h = _mm_set_epi32 (0, (int) second, 0, (int) first);
    h = _mm_xor_si128 (h, _mm_srli_epi64 (h, 16));
    h = multiply (h, 0x7feb352du);
    h = _mm_xor_si128 (h, _mm_srli_epi64 (h, 15));
    h = multiply (h, 0x846ca68bu);
    h = _mm_xor_si128 (h, _mm_srli_epi64 (h, 16));

    const auto steps =
        _mm_and_si128 (_mm_shuffle_epi32 (h, _MM_SHUFFLE (3, 1, 2, 0)), _mm_set1_epi32 (0xffff));
    constexpr double perStep = 1.0 / 65535.0;
    return DoublePair::all (0.004) *
           (DoublePair{ _mm_cvtepi32_pd (steps) } * DoublePair::all (perStep) - DoublePair::all (0.5));
#else
    return DoublePair::of (grainOffset (mixGrain (first)), grainOffset (mixGrain (second)));
#endif
}

/** Truncation towards zero into 32-bit wrap-around arithmetic. */
inline uint32_t truncatedBits (double v) noexcept
{
    return static_cast<uint32_t> (static_cast<int32_t> (v));
}

/** The complementary error function, from a table of Taylor expansions (absolute error below
    1e-14). The knobs' soft shadows call it tens of millions of times, where the library's version
    costs more than all the rest of the rendering together. Exactly 2 at or below -6 and exactly 0
    at or above 28. A loop that calls it often holds the table and evaluates inline. */
class ErfcTable
{
public:
    static constexpr double start = -6.0;
    static constexpr double end = 28.0;
    static constexpr int intervalsPerUnit = 16;
    static constexpr int numIntervals = static_cast<int> ((end - start) * intervalsPerUnit);
    static constexpr int numCoefficients = 8;

    /** The process-wide table, built on first use. */
    static const ErfcTable& get();

    double operator() (double x) const noexcept
    {
        if (!(x > start))
            return x != x ? x : 2.0;

        if (x >= end)
            return 0.0;

        const auto interval = std::min (static_cast<int> ((x - start) * intervalsPerUnit), numIntervals - 1);
        const auto* c = expansions[(size_t) interval].data();
        const auto d = x - intervalCentre (interval);

        // Estrin's scheme: the same polynomial as Horner's rule, in a chain of three multiplications
        // and additions instead of seven, which the soft shadows' scans wait on.
        static_assert (numCoefficients == 8);
        const auto d2 = d * d;
        const auto low = (c[0] + c[1] * d) + d2 * (c[2] + c[3] * d);
        const auto high = (c[4] + c[5] * d) + d2 * (c[6] + c[7] * d);
        return low + (d2 * d2) * high;
    }

    static double intervalCentre (int interval) noexcept
    {
        return start + (interval + 0.5) / intervalsPerUnit;
    }

private:
    ErfcTable();

    using Expansion = std::array<double, numCoefficients>;
    std::array<Expansion, numIntervals> expansions;
};

inline double erfc (double x) noexcept
{
    return ErfcTable::get() (x);
}
} // namespace varevid::knob
