#pragma once

namespace kelvo::dsp
{
// Non-finite checks for the sample loop, where they run several times per sample. x - x is 0 for
// every finite x (a denormal treated as zero included) and NaN for an infinity or a NaN, so one
// subtraction and one comparison decide it without leaving the vector registers, where
// std::isfinite goes through the integer unit. Any such check must stay exact: no fast-math.
inline bool isFiniteValue (float x) noexcept
{
    return x - x == 0.0f;
}

inline float finiteOrZero (float x) noexcept
{
    return isFiniteValue (x) ? x : 0.0f;
}

inline bool allFinite (double a, double b) noexcept
{
    return (a - a) + (b - b) == 0.0;
}

// A sum of the three x - x is 0 only when all three are finite.
inline bool allFinite (float a, float b, float c) noexcept
{
    return (a - a) + (b - b) + (c - c) == 0.0f;
}
} // namespace kelvo::dsp
