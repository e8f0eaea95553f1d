/*
 * Evaluates the complementary error function from a table of short polynomials. The range -6 to 28
 * is cut into 544 intervals, each with eight coefficients about its centre; the table is built on
 * the first lookup and only read after that.
 */
#include "controls/KnobShadingMath.h"

#include <array>

namespace varevid::knob
{
namespace
{
    // Below -6 the result is 2 to double precision, and from 28 on it is too small for a double.
    constexpr double tableStart = -6.0;
    constexpr double tableEnd = 28.0;
    constexpr int intervalsPerUnit = 16;
    constexpr int numIntervals = static_cast<int> ((tableEnd - tableStart) * intervalsPerUnit);
    constexpr int numCoefficients = 8;

    using Expansion = std::array<double, numCoefficients>;

    double intervalCentre (int interval) noexcept
    {
        return tableStart + (interval + 0.5) / intervalsPerUnit;
    }

    /** Taylor coefficients of erfc about m: the n-th derivative is
        (-1)^n (2 / sqrt pi) H(n-1, m) exp (-m^2) with the physicists' Hermite polynomials H. */
    Expansion expansionAbout (double m)
    {
        Expansion c{};
        c[0] = std::erfc (m);

        const auto gauss = 2.0 / std::sqrt (3.14159265358979323846) * std::exp (-m * m);
        double hermitePrevious = 0.0, hermite = 1.0, factorial = 1.0, sign = -1.0;

        for (int n = 1; n < numCoefficients; ++n)
        {
            factorial *= n;
            c[(size_t) n] = sign * gauss * hermite / factorial;

            // Recurrence for the next Hermite polynomial; the first pass gives 2m.
            const auto next = 2.0 * m * hermite - 2.0 * (n - 1) * hermitePrevious;
            hermitePrevious = hermite;
            hermite = next;
            sign = -sign;
        }

        return c;
    }

    const std::array<Expansion, numIntervals>& expansions()
    {
        static const auto table = []
        {
            std::array<Expansion, numIntervals> t{};
            for (int i = 0; i < numIntervals; ++i)
                t[(size_t) i] = expansionAbout (intervalCentre (i));
            return t;
        }();
        return table;
    }
} // namespace

double erfc (double x) noexcept
{
    // The negated test also catches NaN, which is passed on.
    if (!(x > tableStart))
        return x != x ? x : 2.0;

    if (x >= tableEnd)
        return 0.0;

    // x = 0 falls in interval 96 with centre 0.03125. The limit guards against rounding up just
    // below 28.
    const auto interval = std::min (static_cast<int> ((x - tableStart) * intervalsPerUnit), numIntervals - 1);
    const auto& c = expansions()[(size_t) interval];
    const auto d = x - intervalCentre (interval);

    auto sum = c[numCoefficients - 1];
    for (int n = numCoefficients - 2; n >= 0; --n)
        sum = sum * d + c[(size_t) n];

    return sum;
}
} // namespace varevid::knob
