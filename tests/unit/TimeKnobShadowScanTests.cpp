#include "controls/knobframes/KnobFrameBank.h"
#include "controls/knobframes/TimeKnobShadows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
using namespace varevid::knob;
using namespace varevid::knob::timeknob;

/** The visibility of every pixel of a frame by the plain algorithm: each column scanned from the top
    row down with three horizons starting at -10, the height 0 where the pixel centre is outside the
    knob. */
std::vector<double> plainVisibility (const HeightMap& map, const ScreenGrid& grid, Rotation rot)
{
    const auto n = grid.size;
    const std::array<double, 3> drops{ 2.58 / n * 70.0 / 81.0, 2.58 / n * 7.0 / 9.0, 2.58 / n * 70.0 / 99.0 };
    std::vector<double> visibility (grid.pixelIndex (n, 0));

    for (int column = 0; column < n; ++column)
    {
        std::array<double, 3> horizons{ -10.0, -10.0, -10.0 };
        for (int row = 0; row < n; ++row)
        {
            const auto x = grid.centres[(size_t) column], y = -grid.centres[(size_t) row];
            const auto h =
                std::sqrt (x * x + y * y) <= 1.0 ? map.sample<false> (rot.u (x, y), rot.v (x, y)).h : 0.0;

            double sum = 0.0;
            for (size_t k = 0; k < 3; ++k)
            {
                const auto t = horizons[k] - drops[k];
                sum += 0.5 * varevid::knob::erfc (((t - h) - 0.002) / 0.004);
                horizons[k] = std::max (h, t);
            }
            visibility[grid.pixelIndex (row, column)] = sum / 3.0;
        }
    }
    return visibility;
}

// The scan skips the rows above the knob, steps the columns in pairs, keeps the depths below the
// horizons only for the strip of rows last scanned and works out a coarse visibility beside them:
// every covered pixel's exact visibility must still be the plain scan's to the last bit, and its
// coarse one within the bound the single-precision shading relies on. Sizes even and odd (a spare
// column), frames at several angles, scanned in strips as the renderer does; four columns at a time
// where the processor has AVX2, and at most two.
TEST (TimeKnobShadowScan, MatchesAPlainScanOfEveryColumn)
{
    struct Case
    {
        int size;
        ScanInstructions instructions;
        const char* name;
    };
    const std::array cases{ Case{ 256, ScanInstructions::widest, "widest" },
                            Case{ 97, ScanInstructions::widest, "widest" },
                            Case{ 256, ScanInstructions::upToSse2, "upToSse2" },
                            Case{ 97, ScanInstructions::upToSse2, "upToSse2" } };

    const HeightMap map (2);
    for (const auto& [size, instructions, name] : cases)
    {
        SCOPED_TRACE (testing::Message() << size << " pixels, " << name);
        const auto grid = makeScreenGrid (size, 2);
        const std::array frames{ 0, 37, 120, 203 };

        std::array<Rotation, frames.size()> rotations{};
        for (size_t i = 0; i < frames.size(); ++i)
            rotations[i] = FrameTurn::of (FrameBank::angleOfFrame (frames[i])).rot;

        std::array<std::vector<double>, frames.size()> plain;
        for (size_t i = 0; i < frames.size(); ++i)
            plain[i] = plainVisibility (map, grid, rotations[i]);

        std::array<FrameShadows, frames.size()> shadows;
        ShadowScans scans (map, grid, rotations.data(), (int) frames.size(), shadows.data(), true,
                           instructions);
        std::array<int, frames.size()> wrongExact{}, wrongCoarse{};

        // In strips of rows, as the renderer scans them: a strip's exact visibility is there only
        // until the next strip is scanned.
        constexpr int strip = 8;
        for (int top = 0; top < size; top += strip)
        {
            scans.scanRows (top, std::min (top + strip, size));
            for (int row = top; row < std::min (top + strip, size); ++row)
            {
                for (int column = 0; column < size; ++column)
                {
                    const auto index = grid.pixelIndex (row, column);
                    if (grid.coveredIndex[index] < 0)
                        continue;

                    const auto place = (size_t) grid.coveredIndex[index];
                    for (size_t i = 0; i < frames.size(); ++i)
                    {
                        if (shadows[i].exact (place) != plain[i][index] && wrongExact[i]++ == 0)
                            ADD_FAILURE() << "frame " << frames[i] << ": exact visibility of pixel " << column
                                          << ", " << row;
                        if (std::abs (shadows[i].coarse[place] - plain[i][index]) > coarseVisibilityError &&
                            wrongCoarse[i]++ == 0)
                            ADD_FAILURE() << "frame " << frames[i] << ": coarse visibility of pixel "
                                          << column << ", " << row;
                    }
                }
            }
        }

        for (size_t i = 0; i < frames.size(); ++i)
        {
            EXPECT_EQ (wrongExact[i], 0) << "frame " << frames[i];
            EXPECT_EQ (wrongCoarse[i], 0) << "frame " << frames[i];
        }
    }
}
} // namespace
