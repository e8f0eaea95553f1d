#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvo::dsp
{
/** A linear ramp between control values, one step per sample.

    Behaves like the framework's linear smoothed value, except that a new target
    within float tolerance of the old one does not restart the ramp: hosts often
    resend the same value with rounding noise, and a restart would stretch an
    ongoing ramp.
*/
struct LinearSmoother
{
    float current = 0.0f;
    float target = 0.0f;
    int countdown = 0;
    float step = 0.0f;
    int rampLength = 0;

    void reset (double sampleRate, double rampSeconds) noexcept
    {
        rampLength = (int) std::floor (rampSeconds * sampleRate);
        current = target;
        countdown = 0;
    }

    void jumpTo (float value) noexcept
    {
        current = target = value;
        countdown = 0;
    }

    void setTarget (float value) noexcept
    {
        if (nearlyEqual (value, target))
            return;

        if (rampLength <= 0)
        {
            jumpTo (value);
            return;
        }

        target = value;
        countdown = rampLength;
        step = (target - current) / (float) countdown;
    }

    float next() noexcept
    {
        if (countdown <= 0)
            return target;

        --countdown;
        current = countdown == 0 ? target : current + step;
        return current;
    }

    bool isSmoothing() const noexcept { return countdown > 0; }

    static bool nearlyEqual (float a, float b) noexcept
    {
        const auto difference = std::abs (a - b);
        return difference <= std::numeric_limits<float>::min() ||
               difference <= std::max (std::abs (a), std::abs (b)) * std::numeric_limits<float>::epsilon();
    }
};
} // namespace kelvo::dsp
