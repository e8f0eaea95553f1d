#pragma once

#include <algorithm>

namespace kelvo::dsp
{
// tanh at float precision (within 4e-7 of the exact value everywhere) as a ratio of two
// polynomials. The lock section runs up to four of these per sample; the library's tanhf
// costs more than the rest of the loop echo.
//
// It comes in two halves, the clamp to the range the ratio covers and the ratio itself, so that
// code running it over a run of samples can give each half a loop of its own: GCC leaves a loop
// that selects and then divides unvectorised, but runs each half four samples at a time.
inline float fastTanhArgument (float x) noexcept
{
    // Beyond this the exact tanh rounds to +-1 within the approximation's error. min and max
    // rather than std::clamp, which can come out as branches; a NaN still stays NaN.
    constexpr float limit = 7.90531110763549805f;
    return std::min (std::max (x, -limit), limit);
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
