#pragma once

#include "dsp/Sse2.h"

#include <algorithm>
#include <cstddef>

namespace kelvo::dsp
{
// tanh at float precision (within 4e-7 of the exact value everywhere) as a ratio of two
// polynomials. The lock section runs up to four of these per sample; the library's tanhf
// costs more than the rest of the loop echo.
//
// It comes in two halves, the clamp to the range the ratio covers and the ratio itself, so that
// code running it over a run of samples can give each half a loop of its own: GCC leaves a loop
// that selects and then divides unvectorised, but runs each half four samples at a time.

// Beyond this the exact tanh rounds to +-1 within the approximation's error.
inline constexpr float fastTanhLimit = 7.90531110763549805f;

inline float fastTanhArgument (float x) noexcept
{
    // min and max rather than std::clamp, which can come out as branches; a NaN still stays NaN.
    return std::min (std::max (x, -fastTanhLimit), fastTanhLimit);
}

// fastTanhArgument over a run of samples, in place. GCC runs the plain loop four samples at a time
// too, but selects with masks where SSE2 has a minimum and a maximum: maxps (-limit, x) is
// x < -limit ? -limit : x and minps (limit, x) is limit < x ? limit : x, NaN included, exactly
// std::max (x, -limit) and std::min (x, limit).
inline void fastTanhArguments (float* x, size_t n) noexcept
{
    size_t i = 0;
#if KELVO_DSP_SSE2
    const auto low = _mm_set1_ps (-fastTanhLimit);
    const auto high = _mm_set1_ps (fastTanhLimit);
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (x + i, _mm_min_ps (high, _mm_max_ps (low, _mm_loadu_ps (x + i))));
#endif
    for (; i < n; ++i)
        x[i] = fastTanhArgument (x[i]);
}

// The ratio, for an x that fastTanhArgument has clamped.
inline float fastTanhOfClamped (float x) noexcept
{
    const auto x2 = x * x;
    const auto x4 = x2 * x2;
    const auto x8 = x4 * x4;

    // Estrin's scheme: the terms are paired up, so the chain of dependent operations is short.
    const auto p01 = 6.37261928875436e-04f * x2 + 4.89352455891786e-03f;
    const auto p23 = 5.12229709037114e-08f * x2 + 1.48572235717979e-05f;
    const auto p45 = 2.00018790482477e-13f * x2 + -8.60467152213735e-11f;
    const auto p6 = -2.76076847742355e-16f;
    const auto p = (p01 + p23 * x4) + (p45 + p6 * x4) * x8;

    const auto q01 = 2.26843463243900e-03f * x2 + 4.89352518554385e-03f;
    const auto q23 = 1.19825839466702e-06f * x2 + 1.18534705686654e-04f;
    const auto q = q01 + q23 * x4;

    return x * p / q;
}

inline float fastTanh (float x) noexcept
{
    return fastTanhOfClamped (fastTanhArgument (x));
}
} // namespace kelvo::dsp
