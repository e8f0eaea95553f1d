#pragma once

#include "controls/knobframes/KnobShadingMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Deterministic noise for the artwork generator: integer hashing only, no global
// random state, so the same seed gives the same pixels on every run.
namespace artgen
{
// The same integer hash the knob renderer uses for its grain.
inline std::uint32_t hash (std::uint32_t x) noexcept
{
    return varevid::knob::mixGrain (x);
}

inline std::uint32_t hash (int x, int y, std::uint32_t seed) noexcept
{
    return hash (static_cast<std::uint32_t> (x) * 0x9e3779b1U ^
                 hash (static_cast<std::uint32_t> (y) * 0x85ebca77U ^ seed));
}

// Uniform in [0, 1).
inline float unitHash (int x, int y, std::uint32_t seed) noexcept
{
    return static_cast<float> (hash (x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

inline float smooth (float t) noexcept
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// Value noise in [0, 1) on a unit lattice.
inline float valueNoise (float x, float y, std::uint32_t seed) noexcept
{
    const auto xf = std::floor (x), yf = std::floor (y);
    const auto xi = static_cast<int> (xf), yi = static_cast<int> (yf);
    const auto u = smooth (x - xf), v = smooth (y - yf);

    const auto a = unitHash (xi, yi, seed), b = unitHash (xi + 1, yi, seed);
    const auto c = unitHash (xi, yi + 1, seed), d = unitHash (xi + 1, yi + 1, seed);

    return (a + (b - a) * u) + ((c + (d - c) * u) - (a + (b - a) * u)) * v;
}

// Fractal sum of value noise, normalised to about [0, 1).
inline float fbm (float x, float y, int octaves, std::uint32_t seed, float gain = 0.5f) noexcept
{
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f;

    for (int i = 0; i < octaves; ++i)
    {
        // Two samples on lattices turned against the image axes and each other, so no
        // grid lines up with the pixel rows or columns.
        const auto u = 0.8f * x - 0.6f * y, v = 0.6f * x + 0.8f * y;
        const auto octaveSeed = seed + static_cast<std::uint32_t> (i) * 1013U;
        sum += amplitude * 0.5f *
               (valueNoise (u, v, octaveSeed) + valueNoise (v + 0.5f, 0.5f - u, octaveSeed + 7U));
        total += amplitude;
        amplitude *= gain;
        // Rotate a little each octave so the lattice never lines up.
        const auto nx = 1.62f * x - 1.18f * y + 17.3f;
        y = 1.18f * x + 1.62f * y - 9.1f;
        x = nx;
    }

    return sum / total;
}
// Sparse round specks: in about `density` of the unit cells one disc of up to
// `radius` cells. Returns the coverage (0..1) of the nearest speck.
inline float specks (float x, float y, float density, float radius, std::uint32_t seed) noexcept
{
    const auto cx = static_cast<int> (std::floor (x)), cy = static_cast<int> (std::floor (y));
    float coverage = 0.0f;

    for (int j = cy - 1; j <= cy + 1; ++j)
    {
        for (int i = cx - 1; i <= cx + 1; ++i)
        {
            if (unitHash (i, j, seed) >= density)
                continue;

            const auto px = static_cast<float> (i) + unitHash (i, j, seed + 1U);
            const auto py = static_cast<float> (j) + unitHash (i, j, seed + 2U);
            const auto r = radius * (0.35f + 0.65f * unitHash (i, j, seed + 3U));
            const auto d = std::sqrt ((x - px) * (x - px) + (y - py) * (y - py));
            const auto t = std::clamp ((r - d) / (0.45f * r), 0.0f, 1.0f);
            coverage = std::max (coverage, t * t * (3.0f - 2.0f * t));
        }
    }

    return coverage;
}
} // namespace artgen
