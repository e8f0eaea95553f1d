#pragma once

#include "controls/TimeKnobShading.h"

#include <array>
#include <vector>

// The time knob's soft shadows: a horizon scan down each column of each frame. Part of the
// time-knob renderer (TimeKnobRenderer.cpp), which alone includes it.
namespace varevid::knob::timeknob
{
/** How far the visibility the single-precision shading uses may lie from the exact one (see
    CoarseErfc). */
constexpr double coarseVisibilityError = 3.0e-7;

/** The complementary error function in single-precision steps: linear interpolation in a table
    of 512 values per unit. Within 6e-7 of the exact function: the interpolation's error is at
    most step^2 / 8 times the largest second derivative (0.97), 4.6e-7, and the values are
    rounded to floats (1.2e-7). */
class CoarseErfc
{
public:
    static const CoarseErfc& get()
    {
        static const CoarseErfc table;
        return table;
    }

    double operator() (double x) const noexcept
    {
        if (!(x > ErfcTable::start))
            return 2.0;
        if (x >= ErfcTable::end)
            return 0.0;

        const auto position = (x - ErfcTable::start) * stepsPerUnit;
        const auto step = (size_t) position;
        const auto fraction = position - (double) step;
        return values[step] + (values[step + 1] - values[step]) * fraction;
    }

private:
    static constexpr int stepsPerUnit = 512;
    static constexpr auto numSteps = (size_t) ((ErfcTable::end - ErfcTable::start) * stepsPerUnit);

    CoarseErfc()
    {
        const auto& exact = ErfcTable::get();
        for (size_t i = 0; i <= numSteps; ++i)
            values[i] = (float) exact (ErfcTable::start + (double) i / stepsPerUnit);
    }

    std::array<float, numSteps + 1> values;
};

/** What the shadow scan leaves for a frame's covered pixels: how far each pixel lies below each
    of its three horizons, from which its visibility follows exactly, and (for the single-precision
    shading) that visibility to within coarseVisibilityError: half the coarse function's error. */
struct FrameShadows
{
    using Depths = std::array<double, 3>;
    std::vector<Depths> depths;
    std::vector<double> coarse;

    static double visibilityOf (const Depths& d) noexcept
    {
        const auto& erfc = ErfcTable::get();
        double sum = 0.0;
        for (const auto depth : d)
            sum += 0.5 * erfc ((depth - 0.002) / 0.004);
        return sum / 3.0;
    }

    static double coarseVisibilityOf (const Depths& d) noexcept
    {
        const auto& erfc = CoarseErfc::get();
        return (0.5 * erfc ((d[0] - 0.002) * 250.0) + 0.5 * erfc ((d[1] - 0.002) * 250.0) +
                0.5 * erfc ((d[2] - 0.002) * 250.0)) /
               3.0;
    }

    double exact (size_t covered) const noexcept { return visibilityOf (depths[covered]); }
};

/** Light comes from above the image's top edge at three elevations; each column is scanned
    downwards, keeping for each elevation the height of the horizon the light has to clear. */
class HorizonScan
{
public:
    explicit HorizonScan (int size)
        : drops{ 2.58 / size * 70.0 / 81.0, 2.58 / size * 7.0 / 9.0, 2.58 / size * 70.0 / 99.0 }
    {
        for (auto& h : horizons)
            h.assign ((size_t) size, -10.0);
    }

    /** Starts a column's scan at a later row: the horizons the skipped rows of height 0 leave. */
    void startColumnAt (int column, int row) noexcept
    {
        if (row > 0)
            for (auto& h : horizons)
                h[(size_t) column] = 0.0;
    }

    /** Moves the horizons of a column past a pixel of height h; returns how far below each
        horizon the pixel lies. */
    FrameShadows::Depths step (int column, double h) noexcept
    {
        FrameShadows::Depths depths;
        for (size_t k = 0; k < 3; ++k)
        {
            auto& horizon = horizons[k][(size_t) column];
            const auto t = horizon - drops[k];
            depths[k] = t - h;
            horizon = std::max (h, t);
        }
        return depths;
    }

private:
    std::array<double, 3> drops;
    std::array<std::vector<double>, 3> horizons;
};

/** The shadows of every covered pixel of some frames. Each frame's scan runs down each column
    in order; the frames' scans advance row by row together, where they read nearby heights. */
class ShadowScans
{
public:
    ShadowScans (const HeightMap& m, const ScreenGrid& g, const Rotation* r, int n, FrameShadows* s,
                 bool coarseToo)
        : map (m)
        , grid (g)
        , rotations (r)
        , count (n)
        , shadows (s)
        , withCoarse (coarseToo)
        , scans ((size_t) n, HorizonScan (g.size))
    {
        for (int i = 0; i < count; ++i)
        {
            shadows[i].depths.resize ((size_t) grid.numCovered);
            shadows[i].coarse.resize (withCoarse ? (size_t) grid.numCovered : 0);
            for (int column = 0; column < grid.size; ++column)
                scans[(size_t) i].startColumnAt (column, grid.firstScanRow[(size_t) column]);
        }
    }

    /** Moves every frame's scan on to rowEnd; rows must be scanned in order. */
    void scanRows (int rowBegin, int rowEnd)
    {
        for (int row = rowBegin; row < rowEnd; ++row)
        {
            const auto y = -grid.centres[(size_t) row];
            for (int i = 0; i < count; ++i)
            {
                const auto rot = rotations[i];
                auto& scan = scans[(size_t) i];
                auto& frame = shadows[i];

                for (int column = grid.scanColumns[(size_t) row].first,
                         end = grid.scanColumns[(size_t) row].second;
                     column < end; ++column)
                {
                    const auto index = grid.pixelIndex (row, column);
                    const auto x = grid.centres[(size_t) column];
                    const auto h = grid.centreInside[index] != 0
                                       ? map.sample<false> (rot.u (x, y), rot.v (x, y)).h
                                       : 0.0;
                    const auto depths = scan.step (column, h);
                    const auto covered = grid.coveredIndex[index];
                    if (covered >= 0)
                    {
                        frame.depths[(size_t) covered] = depths;
                        if (withCoarse)
                            frame.coarse[(size_t) covered] = FrameShadows::coarseVisibilityOf (depths);
                    }
                }
            }
        }
    }

private:
    const HeightMap& map;
    const ScreenGrid& grid;
    const Rotation* rotations;
    int count;
    FrameShadows* shadows;
    bool withCoarse;
    std::vector<HorizonScan> scans;
};
} // namespace varevid::knob::timeknob
