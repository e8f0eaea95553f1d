#include "controls/knobframes/TimeKnobHeightMap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace varevid::knob;
using namespace varevid::knob::timeknob;

/** The knob's surface normal at (x, y) straight from its height function. */
Vec3 normalOfHeights (double x, double y)
{
    constexpr double step = 0.0008;
    const auto dx = (heightAt (x + step, y) - heightAt (x - step, y)) / (2.0 * step);
    const auto dy = (heightAt (x, y + step) - heightAt (x, y - step)) / (2.0 * step);
    return normalised ({ -dx, -dy, 1.0 });
}
} // namespace

// The map is filled in for one quarter of the knob and mirrored into the other three, and its
// storage starts uninitialised: over the whole knob, every quarter included, sampling it must give
// the knob's own heights and normals, to within what bilinear sampling of a 768-cell grid loses.
TEST (TimeKnobHeightMap, SamplesTheKnobsHeightsAndNormalsInEveryQuarter)
{
    for (const auto threads : { 1, 3 })
    {
        const HeightMap map (threads);
        double worstNormal = 0.0, worstHeight = 0.0;

        for (double r = 0.03; r < 0.995; r += 0.0137)
        {
            for (double degrees = 1.0; degrees < 360.0; degrees += 3.1)
            {
                const auto angle = degrees * juce::MathConstants<double>::pi / 180.0;
                const auto x = r * std::sin (angle), y = r * std::cos (angle);
                const auto sampled = map.sample<true> (x, y);
                const auto expected = normalOfHeights (x, y);
                worstNormal =
                    std::max ({ worstNormal, std::abs (sampled.nx - expected.x),
                                std::abs (sampled.ny - expected.y), std::abs (sampled.nz - expected.z) });
                worstHeight = std::max (worstHeight, std::abs (map.sample<false> (x, y).h - heightAt (x, y)));
            }
        }

        EXPECT_LT (worstNormal, 0.05) << threads << " threads";
        EXPECT_LT (worstHeight, 0.002) << threads << " threads";
    }
}

// The map's slopes take their heights two at a time: each lane must be the knob's height at its
// point to the last bit, on the dome, across the lobes, at the rim and beyond.
TEST (TimeKnobHeightMap, HeightsInPairsAreTheHeightsOneByOne)
{
    for (double r = 0.0; r < 1.08; r += 0.0061)
    {
        for (double degrees = 0.0; degrees < 360.0; degrees += 7.3)
        {
            const auto angle = degrees * juce::MathConstants<double>::pi / 180.0;
            const auto x = r * std::sin (angle), y = r * std::cos (angle);
            const auto pair = heightsAt (DoublePair::of (x, -y), DoublePair::of (y, x));
            ASSERT_EQ (pair.first(), heightAt (x, y)) << x << ", " << y;
            ASSERT_EQ (pair.second(), heightAt (-y, x)) << -y << ", " << x;
        }
    }
}
