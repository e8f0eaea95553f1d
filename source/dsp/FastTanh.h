#pragma once

#include <algorithm>

namespace kelvo::dsp
{
// tanh at float precision (within 4e-7 of the exact value everywhere) as a ratio of two
// polynomials. The lock section runs up to four of these per sample; the library's tanhf
// costs more than the rest of the loop echo.
inline float fastTanh (float x) noexcept
{
    // Beyond this the exact tanh rounds to +-1 within the approximation's error.
    constexpr float limit = 7.90531110763549805f;
    x = std::clamp (x, -limit, limit);
    const auto x2 = x * x;

    auto p = x2 * -2.76076847742355e-16f + 2.00018790482477e-13f;
    p = x2 * p + -8.60467152213735e-11f;
    p = x2 * p + 5.12229709037114e-08f;
    p = x2 * p + 1.48572235717979e-05f;
    p = x2 * p + 6.37261928875436e-04f;
    p = x2 * p + 4.89352455891786e-03f;

    auto q = x2 * 1.19825839466702e-06f + 1.18534705686654e-04f;
    q = x2 * q + 2.26843463243900e-03f;
    q = x2 * q + 4.89352518554385e-03f;

    return x * p / q;
}
} // namespace kelvo::dsp
