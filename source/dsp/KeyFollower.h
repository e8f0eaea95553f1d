#pragma once

#include <algorithm>
#include <cmath>

namespace kelvo::dsp
{
/** Peak-style envelope of the key signal with separate attack and release. Its
    level saturates at a third of full scale, so ordinary programme material can
    drive the ducker and the filter envelope all the way. */
struct KeyFollower
{
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    double keyEnvelope = 0.0;
    bool attackIsFaster = true;

    void setTimes (double attackMs, double releaseMs, double sampleRate) noexcept
    {
        attackCoefficient = coefficientFor (attackMs, sampleRate);
        releaseCoefficient = coefficientFor (releaseMs, sampleRate);
        attackIsFaster = attackCoefficient <= releaseCoefficient;
    }

    void reset() noexcept { keyEnvelope = 0.0; }

    /** Recovers from a poisoned envelope at a block boundary. */
    void sanitise() noexcept
    {
        if (!std::isfinite (keyEnvelope))
            keyEnvelope = 0.0;
    }

    /** Follows one key sample and returns the key level, 0..1. */
    float process (float key) noexcept
    {
        follow (key);
        return level();
    }

    /** The key level of the envelope as it stands. */
    float level() const noexcept { return std::min (3.0f * (float) keyEnvelope, 1.0f); }

    /** Follows one key sample, for a caller that has no use for its level. */
    void follow (float key) noexcept
    {
        // A rising key (a negative difference) takes the attack, a falling one the release. Of
        // the difference times either coefficient, the one wanted is the larger while the attack
        // is the faster (the smaller coefficient) and the smaller otherwise, whatever the sign, so
        // this is exactly k + difference × coefficient without a branch on the key: a noisy key
        // would turn that choice over at random from sample to sample.
        const auto k = (double) key;
        const auto difference = keyEnvelope - k;
        const auto byAttack = difference * attackCoefficient;
        const auto byRelease = difference * releaseCoefficient;
        keyEnvelope = k + (attackIsFaster ? std::max (byAttack, byRelease) : std::min (byAttack, byRelease));
    }

    static double coefficientFor (double milliseconds, double sampleRate) noexcept
    {
        return std::exp (-1.0 / (milliseconds * sampleRate / 1000.0));
    }

    /** The key of a pair of samples: their mean magnitude, a non-finite sample counting as silence. */
    static float keyOf (float left, float right) noexcept
    {
        const auto l = std::isfinite (left) ? std::abs (left) : 0.0f;
        const auto r = std::isfinite (right) ? std::abs (right) : 0.0f;
        return (l + r) * 0.5f;
    }
};
} // namespace kelvo::dsp
