#include "controls/knobframes/KnobShadingMath.h"

namespace varevid::knob
{
namespace
{
    /** Taylor coefficients of erfc about m: the n-th derivative is
        (-1)^n (2 / sqrt pi) H(n-1, m) exp (-m^2) with the physicists' Hermite polynomials H. */
    template <size_t numCoefficients>
    std::array<double, numCoefficients> expansionAbout (double m)
    {
        std::array<double, numCoefficients> c{};
        c[0] = std::erfc (m);

        const auto gauss = 2.0 / std::sqrt (3.14159265358979323846) * std::exp (-m * m);
        double hermitePrevious = 0.0, hermite = 1.0, factorial = 1.0, sign = -1.0;

        for (size_t n = 1; n < numCoefficients; ++n)
        {
            factorial *= (double) n;
            c[n] = sign * gauss * hermite / factorial;

            const auto next = 2.0 * m * hermite - 2.0 * (double) (n - 1) * hermitePrevious;
            hermitePrevious = hermite;
            hermite = next;
            sign = -sign;
        }

        return c;
    }
} // namespace

ErfcTable::ErfcTable()
{
    for (int i = 0; i < numIntervals; ++i)
        expansions[(size_t) i] = expansionAbout<numCoefficients> (intervalCentre (i));
}

const ErfcTable& ErfcTable::get()
{
    static const ErfcTable table;
    return table;
}
} // namespace varevid::knob
