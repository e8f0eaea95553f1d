#include "controls/TimeKnobRenderer.h"

#include "controls/KnobShadingMath.h"
#include "controls/ParallelFor.h"

#include <array>
#include <limits>
#include <memory>
#include <vector>

namespace varevid::knob
{
namespace
{
    constexpr double viewExtent = 1.29;

    //==============================================================================
    // The knob's shape, in its own unrotated frame (lobe 0 points straight up).

    /** Radius where the ten lobes bulge: below 0.68 the knob is round. */
    constexpr double lobeStart = 0.68;

    double lobeCosine (double x, double y) noexcept
    {
        return 0.5 * std::cos (10.0 * std::atan2 (x, y)) + 0.5;
    }

    /** The radius measured in lobe-relative units; c is the lobe cosine, which does not matter
        (and need not be computed) inside lobeStart. */
    double scallopedRadius (double r, double c) noexcept
    {
        const auto q = smooth01 ((r - lobeStart) / 0.28);
        return r / ((1.0 - 0.026 * square (square (c)) * q) * 0.97);
    }

    double scallopedRadiusAt (double x, double y, double r) noexcept
    {
        return scallopedRadius (r, r > lobeStart ? lobeCosine (x, y) : 0.0);
    }

    /** Height of the knob: a domed centre, a raised ring, a falling shoulder and a low skirt. */
    double heightOf (double rs, double r) noexcept
    {
        if (rs < 0.6)
            return 0.378 + 0.014 * square (rs / 0.6);
        if (rs < 0.635)
            return 0.392 - 0.01 * smooth01 ((rs - 0.6) / 0.035);
        if (rs < 0.7)
            return 0.382 + 0.05 * smooth01 ((rs - 0.635) / 0.065);
        if (rs < 0.865)
            return 0.432 - 0.045 * smooth01 ((rs - 0.7) / 0.165);
        if (rs < 1.0)
            return 0.387 - 0.325 * smooth01 ((rs - 0.865) / 0.135);
        return 0.062 - 0.022 * smooth01 ((r - 0.97) / 0.03);
    }

    double heightAt (double x, double y) noexcept
    {
        const auto r = std::sqrt (x * x + y * y);

        // From r = 0.97 on the scalloped radius is at least 1 whatever the lobes do.
        if (r >= 0.97)
            return heightOf (1.0, r);

        return heightOf (scallopedRadiusAt (x, y, r), r);
    }

    //==============================================================================
    // Height map: normals and heights on a fine grid, sampled bilinearly while shading.

    struct MapNormal
    {
        float nx, ny, nz;
    };

    struct MapSample
    {
        double nx, ny, nz, h;
    };

    class HeightMap
    {
    public:
        static constexpr int cells = 768;
        static constexpr double extent = 1.04;

        explicit HeightMap (int numThreads)
            : normals ((size_t) cells * cells)
            , heights ((size_t) cells * cells)
        {
            constexpr double step = 0.0008;
            constexpr int last = cells - 1;

            parallelFor (
                cells, numThreads,
                [&] (int row, int)
                {
                    const auto y = (last - 2.0 * row) / last * extent;

                    // Mirrored columns have exactly opposite x, so the right half is the
                    // left half with the x slope negated.
                    for (int column = 0; column < cells / 2; ++column)
                    {
                        const auto x = (2.0 * column - last) / last * extent;
                        const auto dx = (heightAt (x + step, y) - heightAt (x - step, y)) / (2.0 * step);
                        const auto dy = (heightAt (x, y + step) - heightAt (x, y - step)) / (2.0 * step);
                        const auto n = normalised ({ -dx, -dy, 1.0 });
                        const auto h = heightAt (x, y);

                        const auto left = indexOf (row, column), right = indexOf (row, last - column);
                        normals[left] = { (float) n.x, (float) n.y, (float) n.z };
                        normals[right] = { (float) -n.x, (float) n.y, (float) n.z };
                        heights[left] = heights[right] = (float) h;
                    }
                });
        }

        /** Bilinear sample at (u, v) in knob coordinates; only the height when normalToo is false. */
        template <bool normalToo>
        MapSample sample (double u, double v) const noexcept
        {
            constexpr double maxCoordinate = 766.9999;
            constexpr double halfSpan = 0.5 * (cells - 1), cellsPerUnit = halfSpan / extent;
            const auto fx = std::clamp (u * cellsPerUnit + halfSpan, 0.0, maxCoordinate);
            const auto fy = std::clamp (halfSpan - v * cellsPerUnit, 0.0, maxCoordinate);
            const auto column = (int) fx, row = (int) fy;
            const auto tx = fx - column, ty = fy - row;

            const auto i00 = indexOf (row, column), i01 = indexOf (row, column + 1);
            const auto i10 = indexOf (row + 1, column), i11 = indexOf (row + 1, column + 1);

            const auto mix = [tx, ty] (float a, float b, float c, float d)
            {
                const auto top = a * (1.0 - tx) + b * tx;
                const auto bottom = c * (1.0 - tx) + d * tx;
                return top * (1.0 - ty) + bottom * ty;
            };

            if constexpr (normalToo)
            {
                const auto &c00 = normals[i00], &c01 = normals[i01], &c10 = normals[i10], &c11 = normals[i11];
                return { mix (c00.nx, c01.nx, c10.nx, c11.nx), mix (c00.ny, c01.ny, c10.ny, c11.ny),
                         mix (c00.nz, c01.nz, c10.nz, c11.nz), 0.0 };
            }
            else
            {
                return { 0.0, 0.0, 0.0, mix (heights[i00], heights[i01], heights[i10], heights[i11]) };
            }
        }

    private:
        // Cells are stored in 16 x 16 tiles (4 kB each): a rotated frame walks the map along any
        // direction, and tiles keep that walk within a few pages.
        static constexpr int tileShift = 4;
        static constexpr int tileSide = 1 << tileShift;
        static constexpr int tilesPerRow = cells / tileSide;

        static size_t indexOf (int row, int column) noexcept
        {
            const auto tile = (size_t) (row >> tileShift) * tilesPerRow + (size_t) (column >> tileShift);
            const auto within =
                (size_t) (row & (tileSide - 1)) * tileSide + (size_t) (column & (tileSide - 1));
            return tile * tileSide * tileSide + within;
        }

        std::vector<MapNormal> normals;
        std::vector<float> heights; // apart from the normals: the shadow scan reads only these
    };

    //==============================================================================
    // Screen samples: everything about them that does not turn with the knob.

    const Vec3 keyLight = normalised ({ 0.0, 0.9, 0.7 });
    const Vec3 halfVector = normalised ({ keyLight.x, keyLight.y, keyLight.z + 1.0 });
    const Vec3 fillLight = normalised ({ 0.25, -0.65, 0.95 });

    /** Beyond this distance from its centre the lobe groove darkens by less than 1e-29, which leaves
        every brightness (at least 0.038) unchanged. */
    constexpr double grooveReach = 0.12;

    /** A sample inside the knob, with everything about it that does not turn with the knob. */
    struct KnobSample
    {
        double x = 0.0, y = 0.0, r = 0.0;
        double groove = 0.0; // the groove darkening, where it does not depend on the lobes
        double innerSheen = 0.0;
        double rimLight = 0.0;
        bool grooveTurns = false; // the groove follows the lobes here, so it is worked out per frame
        double grooveBound = 0.0; // above any darkening the turning groove can give here
    };

    double grooveOf (double rs) noexcept
    {
        return 0.019 * gaussian (rs - 0.637, 0.015);
    }

    KnobSample makeKnobSample (double x, double y, double r)
    {
        KnobSample s;
        s.x = x;
        s.y = y;
        s.r = r;

        if (r <= lobeStart)
        {
            const auto rs = scallopedRadius (r, 0.0);
            s.groove = std::abs (rs - 0.637) < grooveReach ? grooveOf (rs) : 0.0;
            if (rs < 0.6)
                s.innerSheen =
                    0.009 + 0.021 * gaussian (y - 0.2, 0.46) + 0.008 * y + 0.0008 * std::sin (880.0 * r);
        }
        else
        {
            s.grooveTurns = r / 0.97 - 0.637 < grooveReach;

            // The lobes only ever widen the scalloped radius beyond r / 0.97, further from the groove.
            s.grooveBound =
                r / 0.97 > 0.637 ? 2.0 * grooveOf (r / 0.97) : std::numeric_limits<double>::infinity();
        }

        if (r > 0.975)
            s.rimLight = square (square (clamp01 (y / std::max (r, 0.001)))) * gaussian (r - 0.99, 0.0065);

        return s;
    }

    /** Pixel centres (for the shadow scan) and the samples inside the knob, four places per pixel. */
    struct ScreenGrid
    {
        int size = 0;
        std::vector<int> firstScanRow, endScanRow; // per column: the rows the shadow scan must visit
        std::vector<double> centres;               // x of column i, and -y of row i
        std::vector<uint8_t> centreInside;         // per pixel
        std::vector<uint8_t> coverage;             // per pixel: samples inside the knob, 0..4
        std::vector<uint32_t> firstSample;         // per pixel: where its inside samples start
        std::vector<int32_t> coveredIndex;         // per pixel: its place among the covered pixels, or -1
        int numCovered = 0;
        std::vector<KnobSample> samples; // the inside samples, pixel after pixel

        size_t pixelIndex (int row, int column) const noexcept
        {
            return (size_t) row * (size_t) size + (size_t) column;
        }
    };

    ScreenGrid makeScreenGrid (int size)
    {
        ScreenGrid grid;
        grid.size = size;

        // Pixel centres at ((i + 0.5) 2 / N - 1) and samples at quarter offsets, written so that
        // mirrored positions give exactly opposite coordinates.
        for (int i = 0; i < size; ++i)
            grid.centres.push_back ((2.0 * i + 1.0 - size) / size * viewExtent);

        const auto quarter = [size] (int i, int offset)
        { return (4.0 * i + offset - 2.0 * size) / (2.0 * size) * viewExtent; };

        for (int row = 0; row < size; ++row)
        {
            for (int column = 0; column < size; ++column)
            {
                const auto cx = grid.centres[(size_t) column], cy = -grid.centres[(size_t) row];
                grid.centreInside.push_back (std::sqrt (cx * cx + cy * cy) <= 1.0 ? 1 : 0);

                grid.firstSample.push_back ((uint32_t) grid.samples.size());
                uint8_t inside = 0;
                for (int n = 0; n < 4; ++n)
                {
                    const auto x = quarter (column, n % 2 == 0 ? 1 : 3);
                    const auto y = -quarter (row, n < 2 ? 1 : 3);
                    const auto r = std::sqrt (x * x + y * y);
                    if (r <= 1.0)
                    {
                        grid.samples.push_back (makeKnobSample (x, y, r));
                        ++inside;
                    }
                }

                grid.coverage.push_back (inside);
                grid.coveredIndex.push_back (inside > 0 ? grid.numCovered++ : -1);
            }
        }

        // Above its first pixel with a height or a covered sample a column has height 0 all the way,
        // and past its first row every horizon there is exactly 0 (max (0, negative)); below its last
        // covered pixel no visibility is wanted. The scan visits only the rows between.
        for (int column = 0; column < size; ++column)
        {
            int first = size, end = 0;
            for (int row = 0; row < size; ++row)
            {
                const auto index = grid.pixelIndex (row, column);
                if (grid.centreInside[index] != 0 || grid.coverage[index] != 0)
                    first = std::min (first, row);
                if (grid.coverage[index] != 0)
                    end = row + 1;
            }
            grid.firstScanRow.push_back (std::min (first, end));
            grid.endScanRow.push_back (end);
        }

        return grid;
    }

    //==============================================================================
    // One frame.

    struct Rotation
    {
        double cosA, sinA;

        double u (double x, double y) const noexcept { return x * cosA - y * sinA; }
        double v (double x, double y) const noexcept { return x * sinA + y * cosA; }
    };

    double grainAt (double u, double v) noexcept
    {
        const auto z = (17000u - truncatedBits (-6700.0 * u)) * 1973u + 89173u +
                       (19000u - truncatedBits (-6700.0 * v)) * 9277u;
        return grainOffset (mixGrain (z));
    }

    /** The summed values of a pixel's samples inside the knob (up to four), worked out stage by stage
        across the samples so that their long arithmetic chains overlap. */
    double sumOfSampleValues (const HeightMap& map, const KnobSample* samples, int count, Rotation rot,
                              double vis) noexcept
    {
        // Only the first count entries are used: left uninitialised, they cost nothing to set up.
        std::array<double, 4> u, v, value;
        std::array<Vec3, 4> n;

        for (int i = 0; i < count; ++i)
        {
            const auto& s = samples[i];
            u[(size_t) i] = rot.u (s.x, s.y);
            v[(size_t) i] = rot.v (s.x, s.y);
            const auto m = map.sample<true> (u[(size_t) i], v[(size_t) i]);
            n[(size_t) i] = { m.nx * rot.cosA + m.ny * rot.sinA, m.ny * rot.cosA - m.nx * rot.sinA, m.nz };
        }

        for (int i = 0; i < count; ++i)
            n[(size_t) i] = normalised (n[(size_t) i]);

        for (int i = 0; i < count; ++i)
        {
            const auto& s = samples[i];
            const auto& ni = n[(size_t) i];
            const auto lit =
                (0.035 * clamp01 (dot (ni, fillLight)) + 0.066) * (0.42 * vis + 0.58) +
                (0.091 * clamp01 (dot (ni, keyLight)) + 0.09 * pow40 (clamp01 (dot (ni, halfVector)))) * vis;

            // A turning groove darker than half a unit in the last place of the brightness would
            // leave it unchanged, so it is worked out only where its bound says it might not.
            const auto absorbed = s.grooveBound < lit * 0x1p-54;
            const auto groove = s.grooveTurns && !absorbed
                                    ? grooveOf (scallopedRadiusAt (u[(size_t) i], v[(size_t) i], s.r))
                                    : s.groove;
            auto b = lit - groove;
            b += s.innerSheen;
            b += s.rimLight * vis * 0.16;
            value[(size_t) i] = b + grainAt (u[(size_t) i], v[(size_t) i]);
        }

        double sum = 0.0;
        for (int i = 0; i < count; ++i)
        {
            // The pointer line: a thin bright bar along +v, between 0.785 and 0.915 knob radii.
            const auto ui = u[(size_t) i], vi = v[(size_t) i], lit = value[(size_t) i];
            if (!(vi > 0.785 && vi < 0.915 && std::abs (ui) < 0.011))
            {
                sum += clamp01 (lit);
                continue;
            }

            const auto pointer = clamp01 ((0.915 - vi) / 0.009) * clamp01 ((vi - 0.785) / 0.009) *
                                 clamp01 ((0.011 - std::abs (ui)) / 0.0025);
            sum += clamp01 (lit * (1.0 - pointer) + (0.58 * vis + 0.42) * 0.82 * pointer);
        }

        return sum;
    }

    uint8_t toByte (double v) noexcept
    {
        return static_cast<uint8_t> (clamp01 (v) * 255.0 + 0.5);
    }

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

        /** Moves the horizons of a column past a pixel of height h; returns the pixel's visibility
            when wanted (else 0). */
        double step (int column, double h, bool wanted) noexcept
        {
            double sum = 0.0;
            for (size_t k = 0; k < 3; ++k)
            {
                auto& horizon = horizons[k][(size_t) column];
                const auto t = horizon - drops[k];
                if (wanted)
                    sum += 0.5 * erfcTable (((t - h) - 0.002) / 0.004);
                horizon = std::max (h, t);
            }
            return sum / 3.0;
        }

    private:
        const ErfcTable& erfcTable = ErfcTable::get();
        std::array<double, 3> drops;
        std::array<std::vector<double>, 3> horizons;
    };

    /** The visibility of every covered pixel of some frames. Each frame's scan runs down each column
        in order; the frames' scans advance row by row together, where they read nearby heights. */
    class ShadowScans
    {
    public:
        ShadowScans (const HeightMap& m, const ScreenGrid& g, const Rotation* r, int n,
                     std::vector<double>* vis)
            : map (m)
            , grid (g)
            , rotations (r)
            , count (n)
            , visibility (vis)
            , scans ((size_t) n, HorizonScan (g.size))
        {
            for (int i = 0; i < count; ++i)
            {
                visibility[i].resize ((size_t) grid.numCovered);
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
                    auto& vis = visibility[i];

                    for (int column = 0; column < grid.size; ++column)
                    {
                        if (row < grid.firstScanRow[(size_t) column] ||
                            row >= grid.endScanRow[(size_t) column])
                            continue;

                        const auto index = grid.pixelIndex (row, column);
                        const auto x = grid.centres[(size_t) column];
                        const auto h = grid.centreInside[index] != 0
                                           ? map.sample<false> (rot.u (x, y), rot.v (x, y)).h
                                           : 0.0;
                        const auto covered = grid.coveredIndex[index];
                        const auto v = scan.step (column, h, covered >= 0);
                        if (covered >= 0)
                            vis[(size_t) covered] = v;
                    }
                }
            }
        }

    private:
        const HeightMap& map;
        const ScreenGrid& grid;
        const Rotation* rotations;
        int count;
        std::vector<double>* visibility;
        std::vector<HorizonScan> scans;
    };

    void shadeBlock (juce::Image::BitmapData& bitmap, const HeightMap& map, const ScreenGrid& grid,
                     Rotation rot, const std::vector<double>& visibility, juce::Rectangle<int> block)
    {
        for (int row = block.getY(); row < block.getBottom(); ++row)
        {
            auto* line = reinterpret_cast<juce::PixelARGB*> (bitmap.getLinePointer (row));

            for (int column = block.getX(); column < block.getRight(); ++column)
            {
                const auto index = grid.pixelIndex (row, column);
                const int covered = grid.coverage[index];
                if (covered == 0)
                    continue;

                const auto vis = visibility[(size_t) grid.coveredIndex[index]];
                const auto* sample = grid.samples.data() + grid.firstSample[index];
                const auto a = sumOfSampleValues (map, sample, covered, rot, vis) / covered;
                line[column].set (
                    juce::Colour (toByte (0.94 * a), toByte (a), toByte (0.995 * a), toByte (covered / 4.0))
                        .getPixelARGB());
            }
        }
    }

    /** Frames a few degrees apart turn a screen block to nearly the same part of the map, so a group
        of neighbouring frames is shaded block by block, each block for every frame of the group while
        its part of the map is in cache. */
    struct FrameGroup
    {
        static constexpr int size = 16;
        std::array<std::vector<double>, size> visibility;

        void render (juce::Image* frames, int firstFrame, int count, const HeightMap& map,
                     const ScreenGrid& grid)
        {
            std::array<Rotation, size> rotations{};
            std::vector<std::unique_ptr<juce::Image::BitmapData>> bitmaps;

            for (int i = 0; i < count; ++i)
            {
                const auto angle = FrameBank::angleOfFrame (firstFrame + i);
                rotations[(size_t) i] = { std::cos (angle), std::sin (angle) };
                frames[i] =
                    juce::Image (juce::Image::ARGB, grid.size, grid.size, true, juce::SoftwareImageType());
                bitmaps.push_back (std::make_unique<juce::Image::BitmapData> (
                    frames[i], juce::Image::BitmapData::writeOnly));
            }

            // A strip of rows is shaded as soon as its shadows are known, while their visibility is
            // still in cache.
            ShadowScans shadows (map, grid, rotations.data(), count, visibility.data());
            constexpr int block = 8;
            for (int top = 0; top < grid.size; top += block)
            {
                shadows.scanRows (top, std::min (top + block, grid.size));
                for (int left = 0; left < grid.size; left += block)
                    for (int i = 0; i < count; ++i)
                        shadeBlock (*bitmaps[(size_t) i], map, grid, rotations[(size_t) i],
                                    visibility[(size_t) i],
                                    juce::Rectangle<int> (left, top, block, block)
                                        .getIntersection ({ grid.size, grid.size }));
            }
        }
    };
} // namespace

int timeKnobFrameSize (int requestedSize) noexcept
{
    return juce::jlimit (64, 384, requestedSize);
}

FrameBank renderTimeKnobBank (int requestedSize, int numThreads)
{
    const auto size = timeKnobFrameSize (requestedSize);
    const HeightMap map (numThreads);
    const auto grid = makeScreenGrid (size);

    // Each frame's image is made (and cleared) by the thread that renders it.
    FrameBank bank;
    bank.frames.resize (FrameBank::numFrames);

    // Groups as even as can be (15 or 16 frames), so that two threads share them equally.
    constexpr int numGroups = (FrameBank::numFrames + FrameGroup::size - 1) / FrameGroup::size;
    const auto firstOfGroup = [] (int group) { return group * FrameBank::numFrames / numGroups; };
    std::vector<FrameGroup> groups ((size_t) std::max (numThreads, 1));

    parallelFor (numGroups, numThreads,
                 [&] (int group, int worker)
                 {
                     const auto first = firstOfGroup (group);
                     groups[(size_t) worker].render (bank.frames.data() + first, first,
                                                     firstOfGroup (group + 1) - first, map, grid);
                 });

    return bank;
}
} // namespace varevid::knob
