#include "controls/TimeKnobRenderer.h"

#include "controls/KnobShadingMath.h"
#include "controls/ParallelFor.h"

#include <array>
#include <cstring>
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

    /** 0.5 cos (10 atan2 (x, y)) + 0.5 for a point away from the centre. The tenfold cosine is the
        real part of ((y + i x) / r)^10, formed by squaring: the same value to 1e-15 at a tenth of
        the cost of the arctangent and cosine, which the height map pays for a million points. */
    double lobeCosine (double x, double y) noexcept
    {
        const auto scale = 1.0 / std::sqrt (x * x + y * y);
        const auto c = y * scale, s = x * scale;
        const auto c2 = c * c - s * s, s2 = 2.0 * c * s;
        const auto c4 = c2 * c2 - s2 * s2, s4 = 2.0 * c2 * s2;
        const auto c5 = c4 * c - s4 * s, s5 = c4 * s + s4 * c;
        return 0.5 * (c5 * c5 - s5 * s5) + 0.5;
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

    /** A cell's normal, padded to 16 bytes so that SSE2 reads it in one load. */
    struct alignas (16) MapNormal
    {
        float nx = 0.0f, ny = 0.0f, nz = 0.0f, unused = 0.0f;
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

        /** Radius beyond which no cell is read (see the constructor). */
        static constexpr double unreadBeyond = 1.01;

        explicit HeightMap (int numThreads)
            : normals (storedCells)
            , heights (storedCells)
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

                        // Only points within the knob are ever looked up, and the four cells around
                        // one lie within 0.004 of it: the map's corners beyond are never read.
                        if (x * x + y * y > square (unreadBeyond))
                            continue;

                        const auto dx = (heightAt (x + step, y) - heightAt (x - step, y)) / (2.0 * step);
                        const auto dy = (heightAt (x, y + step) - heightAt (x, y - step)) / (2.0 * step);
                        const auto n = normalised ({ -dx, -dy, 1.0 });
                        const auto h = (float) heightAt (x, y);

                        store (row, column, { (float) n.x, (float) n.y, (float) n.z, 0.0f }, h);
                        store (row, last - column, { (float) -n.x, (float) n.y, (float) n.z, 0.0f }, h);
                    }
                });
        }

        /** Bilinear sample at (u, v) in knob coordinates, which must lie within the unit circle;
            only the height when normalToo is false. */
        template <bool normalToo>
        MapSample sample (double u, double v) const noexcept
        {
            const auto cell = cellAt (u, v);
            const auto tx = cell.across, ty = cell.down;
            const auto i00 = cell.index, i01 = i00 + 1;
            const auto i10 = i00 + tileStride, i11 = i10 + 1;

            const auto mix = [tx, ty] (float a, float b, float c, float d)
            {
                const auto top = a * (1.0 - tx) + b * tx;
                const auto bottom = c * (1.0 - tx) + d * tx;
                return top * (1.0 - ty) + bottom * ty;
            };

            if constexpr (normalToo)
            {
                const auto &c00 = normals[i00], &c01 = normals[i01], &c10 = normals[i10], &c11 = normals[i11];
#if VAREVID_KNOB_SSE2
                // The same products and sums as mix, two components to a register.
                const auto across = _mm_set1_pd (tx), before = _mm_set1_pd (1.0 - tx);
                const auto down = _mm_set1_pd (ty), above = _mm_set1_pd (1.0 - ty);
                const auto mixPair = [&] (__m128d a, __m128d b, __m128d c, __m128d d)
                {
                    const auto top = _mm_add_pd (_mm_mul_pd (a, before), _mm_mul_pd (b, across));
                    const auto bottom = _mm_add_pd (_mm_mul_pd (c, before), _mm_mul_pd (d, across));
                    return _mm_add_pd (_mm_mul_pd (top, above), _mm_mul_pd (bottom, down));
                };
                const auto q00 = _mm_load_ps (&c00.nx), q01 = _mm_load_ps (&c01.nx);
                const auto q10 = _mm_load_ps (&c10.nx), q11 = _mm_load_ps (&c11.nx);
                const auto low = [] (__m128 q) { return _mm_cvtps_pd (q); };
                const auto high = [] (__m128 q) { return _mm_cvtps_pd (_mm_movehl_ps (q, q)); };
                const auto xy = mixPair (low (q00), low (q01), low (q10), low (q11));
                const auto z = mixPair (high (q00), high (q01), high (q10), high (q11));
                return { _mm_cvtsd_f64 (xy), _mm_cvtsd_f64 (_mm_unpackhi_pd (xy, xy)), _mm_cvtsd_f64 (z),
                         0.0 };
#else
                return { mix (c00.nx, c01.nx, c10.nx, c11.nx), mix (c00.ny, c01.ny, c10.ny, c11.ny),
                         mix (c00.nz, c01.nz, c10.nz, c11.nz), 0.0 };
#endif
            }
            else
            {
                return { 0.0, 0.0, 0.0, mix (heights[i00], heights[i01], heights[i10], heights[i11]) };
            }
        }

        /** The cell whose corner is nearest the origin among the four around (u, v), and how far
            into it the point lies across and down. */
        struct CellPosition
        {
            size_t index;
            double across, down;
        };

        static CellPosition cellAt (double u, double v) noexcept
        {
            // Within the unit circle the cell coordinates stay between 14.75 and 752.25, where
            // the clamping to the map (0..766.9999) never bites.
            const auto fx = u * cellsPerUnit + halfSpan;
            const auto fy = halfSpan - v * cellsPerUnit;
            jassert (fx >= 0.0 && fx <= 766.9999 && fy >= 0.0 && fy <= 766.9999);
            const auto column = (int) fx, row = (int) fy;
            return { indexOf (row, column), fx - column, fy - row };
        }

#if VAREVID_KNOB_SSE2
        /** cellAt for four points at once, u and v two to a register: the indices of their cells
            (as cellAt gives them) and how far into them the points lie, in single precision. */
        struct CellPositions
        {
            __m128i indices;
            __m128 across, down;
        };

        static CellPositions cellsAt (const __m128d (&u)[2], const __m128d (&v)[2]) noexcept
        {
            const auto perUnit = _mm_set1_pd (cellsPerUnit), half = _mm_set1_pd (halfSpan);
            __m128i columns[2], rows[2];
            __m128 across[2], down[2];
            for (size_t i = 0; i < 2; ++i)
            {
                const auto fx = _mm_add_pd (_mm_mul_pd (u[i], perUnit), half);
                const auto fy = _mm_sub_pd (half, _mm_mul_pd (v[i], perUnit));
                columns[i] = _mm_cvttpd_epi32 (fx);
                rows[i] = _mm_cvttpd_epi32 (fy);
                across[i] = _mm_cvtpd_ps (_mm_sub_pd (fx, _mm_cvtepi32_pd (columns[i])));
                down[i] = _mm_cvtpd_ps (_mm_sub_pd (fy, _mm_cvtepi32_pd (rows[i])));
            }
            const auto column = _mm_unpacklo_epi64 (columns[0], columns[1]);
            const auto row = _mm_unpacklo_epi64 (rows[0], rows[1]);

            // indexOf as two sums of 16-bit products: (tile row, tile column) by (tilesPerRow x
            // tileCells, tileCells) and (row within, column within) by (tileStride, 1).
            static_assert (tilesPerRow * tileCells < 32768, "the factors must fit signed 16 bits");
            const auto pairs = [] (__m128i low, __m128i high)
            { return _mm_or_si128 (low, _mm_slli_epi32 (high, 16)); };
            const auto factors = [] (int low, int high) { return _mm_set1_epi32 (low | (high << 16)); };
            const auto within = _mm_set1_epi32 (tileSide - 1);
            const auto tile =
                _mm_madd_epi16 (pairs (_mm_srli_epi32 (row, tileShift), _mm_srli_epi32 (column, tileShift)),
                                factors (tilesPerRow * (int) tileCells, (int) tileCells));
            const auto inTile =
                _mm_madd_epi16 (pairs (_mm_and_si128 (row, within), _mm_and_si128 (column, within)),
                                factors ((int) tileStride, 1));
            return { _mm_add_epi32 (tile, inTile), _mm_movelh_ps (across[0], across[1]),
                     _mm_movelh_ps (down[0], down[1]) };
        }
#endif

        /** The normals of a cell's four corners, from the index cellAt gives. */
        const MapNormal* corner (size_t index, int down, int across) const noexcept
        {
            return &normals[index + (size_t) down * tileStride + (size_t) across];
        }

    private:
        static constexpr double halfSpan = 0.5 * (cells - 1), cellsPerUnit = halfSpan / extent;

        // Cells are stored in 16 x 16 tiles: a rotated frame walks the map along any direction, and
        // tiles keep that walk within a few pages. Each tile also holds the first row and column of
        // its neighbours, so that the four cells around any point lie in one tile.
        static constexpr int tileShift = 4;
        static constexpr int tileSide = 1 << tileShift;
        static constexpr int tilesPerRow = cells / tileSide;
        static constexpr size_t tileStride = tileSide + 1;
        static constexpr size_t tileCells = tileStride * tileStride;
        static constexpr size_t storedCells = (size_t) tilesPerRow * tilesPerRow * tileCells;

        static size_t indexOf (int row, int column) noexcept
        {
            const auto tile = (size_t) (row >> tileShift) * tilesPerRow + (size_t) (column >> tileShift);
            const auto within =
                (size_t) (row & (tileSide - 1)) * tileStride + (size_t) (column & (tileSide - 1));
            return tile * tileCells + within;
        }

        /** Writes a cell into its own tile and into the overlap of the tiles above and to the left. */
        void store (int row, int column, MapNormal n, float h) noexcept
        {
            const auto put = [&] (int tileRow, int tileColumn, int withinRow, int withinColumn)
            {
                if (tileRow < 0 || tileColumn < 0)
                    return;
                const auto index = ((size_t) tileRow * tilesPerRow + (size_t) tileColumn) * tileCells +
                                   (size_t) withinRow * tileStride + (size_t) withinColumn;
                normals[index] = n;
                heights[index] = h;
            };

            const auto tileRow = row >> tileShift, tileColumn = column >> tileShift;
            const auto withinRow = row & (tileSide - 1), withinColumn = column & (tileSide - 1);
            put (tileRow, tileColumn, withinRow, withinColumn);
            if (withinRow == 0)
                put (tileRow - 1, tileColumn, tileSide, withinColumn);
            if (withinColumn == 0)
                put (tileRow, tileColumn - 1, withinRow, tileSide);
            if (withinRow == 0 && withinColumn == 0)
                put (tileRow - 1, tileColumn - 1, tileSide, tileSide);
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

    double grooveOf (double rs) noexcept
    {
        return 0.019 * gaussian (rs - 0.637, 0.015);
    }

    /** Within this radius the knob is a plain dome (0.378 + 0.014 (r / 0.582)^2) as far as any map
        cell around a sample and the slopes of those cells reach: there the map's blended normal is,
        to 3e-7, the dome's own, which does not turn with the knob, so neither does the lighting. */
    constexpr double innerDomeReach = 0.57;

    /** The lighting of the plain dome at a screen point, which frames share: the fill term's factor
        (for the point and its mirror image) and the key light's (see sumOfSampleValues). */
    struct DomeLighting
    {
        double fill, fillMirrored, key, highlight;
    };

    DomeLighting domeLightingAt (double x, double y) noexcept
    {
        constexpr double slope = 2.0 * 0.014 / (0.6 * 0.97 * 0.6 * 0.97);
        const auto n = normalised ({ -slope * x, -slope * y, 1.0 });
        const auto highlight = clamp01 (dot (n, halfVector));
        return { 0.035 * clamp01 (dot (n, fillLight)) + 0.066,
                 0.035 * clamp01 (dot ({ -n.x, n.y, n.z }, fillLight)) + 0.066,
                 0.091 * clamp01 (dot (n, keyLight)) + 0.09 * pow40 (highlight), highlight };
    }

    /** The samples inside the knob, pixel after pixel, one array per quantity so that the frame
        loops run over them in step. */
    struct KnobSamples
    {
        std::vector<double> x, y, r;
        std::vector<double> groove;           // the groove darkening, where it does not depend on the lobes
        std::vector<double> innerSheen;       // sheen and turning rings of the inner disc
        std::vector<double> rimLight;         // lit rim, before the visibility
        std::vector<double> grooveBound;      // above any darkening the turning groove can give here
        std::vector<double> lobeCos, lobeSin; // cos and sin of 10 atan2 (x, y), where the groove turns
        std::vector<uint8_t> grooveTurns;     // the groove follows the lobes here: worked out per frame
        std::vector<float> fixedShade;        // sheen less the fixed groove, for the single-precision path
        std::vector<float> rimShade;          // the lit rim's share per unit of visibility, likewise
        std::vector<float> domeFill, domeFillMirrored, domeKey; // DomeLighting, within innerDomeReach
        std::vector<float> domeHighlight;

        size_t size() const noexcept { return x.size(); }

        void add (double sx, double sy, double sr)
        {
            x.push_back (sx);
            y.push_back (sy);
            r.push_back (sr);
        }

        /** Works out everything else about the samples added, spread over threads: each sample
            costs a few transcendental functions. */
        void describe (int numThreads)
        {
            const auto count = size();
            for (auto* v : { &groove, &innerSheen, &rimLight, &grooveBound, &lobeCos, &lobeSin })
                v->resize (count);
            for (auto* v : { &fixedShade, &rimShade, &domeFill, &domeFillMirrored, &domeKey, &domeHighlight })
                v->resize (count);
            grooveTurns.resize (count);

            constexpr int perTask = 4096;
            parallelFor ((int) ((count + perTask - 1) / perTask), numThreads,
                         [&] (int task, int)
                         {
                             const auto end = std::min (count, (size_t) (task + 1) * perTask);
                             for (auto k = (size_t) task * perTask; k < end; ++k)
                                 describe (k);
                         });
        }

    private:
        void describe (size_t k) noexcept
        {
            const auto sx = x[k], sy = y[k], sr = r[k];
            double grooveHere = 0.0, sheen = 0.0, rim = 0.0, bound = 0.0, c = 0.0, s = 0.0;
            auto turns = false;

            if (sr <= lobeStart)
            {
                const auto rs = scallopedRadius (sr, 0.0);
                grooveHere = std::abs (rs - 0.637) < grooveReach ? grooveOf (rs) : 0.0;
                if (rs < 0.6)
                    sheen = 0.009 + 0.021 * gaussian (sy - 0.2, 0.46) + 0.008 * sy +
                            0.0008 * std::sin (880.0 * sr);
            }
            else
            {
                turns = sr / 0.97 - 0.637 < grooveReach;

                // The lobes only ever widen the scalloped radius beyond r / 0.97, further from the groove.
                bound =
                    sr / 0.97 > 0.637 ? 2.0 * grooveOf (sr / 0.97) : std::numeric_limits<double>::infinity();

                // Turned by a frame angle theta the lobe angle is atan2 (x, y) - theta, whose tenfold
                // cosine the frames get from these by the angle-difference identity.
                if (turns)
                {
                    const auto phi = 10.0 * std::atan2 (sx, sy);
                    c = std::cos (phi);
                    s = std::sin (phi);
                }
            }

            if (sr > 0.975)
                rim = square (square (clamp01 (sy / std::max (sr, 0.001)))) * gaussian (sr - 0.99, 0.0065);

            groove[k] = grooveHere;
            innerSheen[k] = sheen;
            rimLight[k] = rim;
            grooveBound[k] = bound;
            lobeCos[k] = c;
            lobeSin[k] = s;
            grooveTurns[k] = turns ? 1 : 0;
            fixedShade[k] = (float) (sheen - grooveHere);
            rimShade[k] = (float) (rim * 0.16);

            const auto dome = sr <= innerDomeReach ? domeLightingAt (sx, sy) : DomeLighting{};
            domeFill[k] = (float) dome.fill;
            domeFillMirrored[k] = (float) dome.fillMirrored;
            domeKey[k] = (float) dome.key;
            domeHighlight[k] = (float) dome.highlight;
        }
    };

    /** Pixel centres (for the shadow scan) and the samples inside the knob, four places per pixel. */
    struct ScreenGrid
    {
        int size = 0;
        std::vector<int> firstScanRow, endScanRow;    // per column: the rows the shadow scan must visit
        std::vector<std::pair<int, int>> scanColumns; // per row: the columns whose scan visits it
        std::vector<double> centres;                  // x of column i, and -y of row i
        std::vector<uint8_t> centreInside;            // per pixel
        std::vector<uint8_t> coverage;                // per pixel: samples inside the knob, 0..4
        std::vector<uint32_t> firstSample;            // per pixel: where its inside samples start
        std::vector<int32_t> coveredIndex;            // per pixel: its place among the covered pixels, or -1
        std::vector<uint8_t> turningGroove;           // per pixel: the groove following the lobes may show
        std::vector<uint8_t> onInnerDome;             // per pixel: all its samples within innerDomeReach
        int numCovered = 0;
        KnobSamples samples;

        size_t pixelIndex (int row, int column) const noexcept
        {
            return (size_t) row * (size_t) size + (size_t) column;
        }
    };

    ScreenGrid makeScreenGrid (int size, int numThreads)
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
                        grid.samples.add (x, y, r);
                        ++inside;
                    }
                }

                grid.coverage.push_back (inside);
                grid.coveredIndex.push_back (inside > 0 ? grid.numCovered++ : -1);
            }
        }

        // Three more samples, never counted in a pixel, so that four samples can be read from the
        // first of any pixel.
        for (int n = 0; n < 3; ++n)
            grid.samples.add (0.0, 0.0, 0.0);
        grid.samples.describe (numThreads);
        const auto& samples = grid.samples;
        for (size_t index = 0; index < grid.coverage.size(); ++index)
        {
            const auto first = (size_t) grid.firstSample[index], end = first + grid.coverage[index];
            auto turning = false, inner = grid.coverage[index] == 4;
            for (auto k = first; k < end; ++k)
            {
                turning = turning || (samples.grooveTurns[k] != 0 && samples.grooveBound[k] >= 1.0e-9);
                inner = inner && samples.r[k] <= innerDomeReach;
            }
            grid.turningGroove.push_back (turning ? 1 : 0);
            grid.onInnerDome.push_back (inner ? 1 : 0);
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

        // The knob is round, so the columns a row's scan visits lie side by side.
        for (int row = 0; row < size; ++row)
        {
            int begin = size, end = 0;
            for (int column = 0; column < size; ++column)
            {
                if (row >= grid.firstScanRow[(size_t) column] && row < grid.endScanRow[(size_t) column])
                {
                    jassert (end == 0 || end == column);
                    begin = std::min (begin, column);
                    end = column + 1;
                }
            }
            grid.scanColumns.emplace_back (std::min (begin, end), end);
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

    /** A frame angle, with its tenfold cosine and sine for the lobes. */
    struct FrameTurn
    {
        Rotation rot;
        double cos10, sin10;

        static FrameTurn of (double angle) noexcept
        {
            return { { std::cos (angle), std::sin (angle) },
                     std::cos (10.0 * angle),
                     std::sin (10.0 * angle) };
        }
    };

    /** The grain of a sample and of its mirror image (at -u, v), before mixing. Truncation towards
        zero is odd, so the mirror image's cell across is exactly the negated one. */
    struct GrainPair
    {
        uint32_t turned, mirrored;
    };

    GrainPair grainHashes (double u, double v) noexcept
    {
        const auto across = truncatedBits (-6700.0 * u);
        const auto along = (19000u - truncatedBits (-6700.0 * v)) * 9277u;
        return { (17000u - across) * 1973u + 89173u + along, (17000u + across) * 1973u + 89173u + along };
    }

    /** A sample's value once the pointer line is laid over it, clamped. */
    DoublePair withPointer (double u, double v, DoublePair lit, double vis) noexcept
    {
        // The pointer line: a thin bright bar along +v, between 0.785 and 0.915 knob radii.
        if (!(v > 0.785 && v < 0.915 && std::abs (u) < 0.011))
            return clamp01 (lit);

        const auto pointer = clamp01 ((0.915 - v) / 0.009) * clamp01 ((v - 0.785) / 0.009) *
                             clamp01 ((0.011 - std::abs (u)) / 0.0025);
        return clamp01 (lit * DoublePair::all (1.0 - pointer) +
                        DoublePair::all ((0.58 * vis + 0.42) * 0.82 * pointer));
    }

    /** The summed sample values of a pixel in a frame turned by theta and, at the same time, of its
        mirror image (the pixel at the mirrored column) in the frame turned by -theta.

        The knob and its map are mirror-symmetric about the vertical axis, and the screen samples are
        too, so the mirrored frame at (-x, y) reads the map at (-u, v): the mirrored normal. Its lighting
        differs only in the fill light, which comes from the side, and in the grain, which is not
        symmetric; the visibility, the key light, its highlight and the groove are the same. */
    struct PairSums
    {
        double turned = 0.0, mirrored = 0.0;
    };

    PairSums sumOfSampleValues (const HeightMap& map, const KnobSamples& samples, size_t first, int count,
                                const FrameTurn& turn, double vis) noexcept
    {
        // Only the first count entries are used: left uninitialised, they cost nothing to set up.
        std::array<double, 4> u, v, mapX, mapY, mapZ, lit, litMirrored;
        const auto rot = turn.rot;

        for (int i = 0; i < count; ++i)
        {
            const auto k = first + (size_t) i;
            const auto x = samples.x[k], y = samples.y[k];
            u[(size_t) i] = rot.u (x, y);
            v[(size_t) i] = rot.v (x, y);
            const auto m = map.sample<true> (u[(size_t) i], v[(size_t) i]);
            mapX[(size_t) i] = m.nx;
            mapY[(size_t) i] = m.ny;
            mapZ[(size_t) i] = m.nz;
        }

        // The lighting, two samples at a time (the second of an odd count done twice).
        using Pair = DoublePair;
        const auto cosA = Pair::all (rot.cosA), sinA = Pair::all (rot.sinA);
        const auto visibility = Pair::all (vis), dim = Pair::all (0.42 * vis + 0.58);

        for (int i = 0; i < count; i += 2)
        {
            const auto j = (size_t) i, next = (size_t) std::min (i + 1, count - 1);
            const auto pairOf = [j, next] (const std::array<double, 4>& a)
            { return Pair::of (a[j], a[next]); };
            const auto mx = pairOf (mapX), my = pairOf (mapY);

            // The map normal turned back to the screen, normalised.
            auto nx = mx * cosA + my * sinA, ny = my * cosA - mx * sinA, nz = pairOf (mapZ);
            const auto scale =
                Pair::all (1.0) / sqrt (atLeast (nx * nx + ny * ny + nz * nz, Pair::all (1.0e-12)));
            nx = nx * scale;
            ny = ny * scale;
            nz = nz * scale;

            // The key light and the highlight lie in the vertical plane of the screen's y axis, so
            // their x terms are (signed) zeros that add nothing.
            const auto diffuse = ny * Pair::all (keyLight.y) + nz * Pair::all (keyLight.z);
            const auto highlight = ny * Pair::all (halfVector.y) + nz * Pair::all (halfVector.z);
            const auto key =
                Pair::all (0.091) * clamp01 (diffuse) + Pair::all (0.09) * pow40 (clamp01 (highlight));
            const auto common = key * visibility;

            // The mirrored normal has the opposite x: the same products, one negated.
            const auto fillX = nx * Pair::all (fillLight.x), fillY = ny * Pair::all (fillLight.y),
                       fillZ = nz * Pair::all (fillLight.z);
            const auto shade = [&] (Pair fill)
            { return (Pair::all (0.035) * clamp01 (fill) + Pair::all (0.066)) * dim + common; };
            const auto turned = shade (fillX + fillY + fillZ), mirrored = shade (-fillX + fillY + fillZ);

            lit[j] = turned.first();
            litMirrored[j] = mirrored.first();
            lit[next] = turned.second();
            litMirrored[next] = mirrored.second();
        }

        PairSums sums;
        for (int i = 0; i < count; ++i)
        {
            const auto k = first + (size_t) i;
            const auto ui = u[(size_t) i], vi = v[(size_t) i];
            const auto litTurned = lit[(size_t) i], litOther = litMirrored[(size_t) i];

            // A turning groove darker than half a unit in the last place of the brightness would
            // leave it unchanged, so it is worked out only where its bound says it might not.
            auto groove = samples.groove[k], grooveMirrored = groove;
            if (samples.grooveTurns[k] != 0)
            {
                const auto bound = samples.grooveBound[k];
                const auto absorbed = bound < litTurned * 0x1p-54,
                           absorbedMirrored = bound < litOther * 0x1p-54;
                if (!absorbed || !absorbedMirrored)
                {
                    const auto c =
                        0.5 * (samples.lobeCos[k] * turn.cos10 + samples.lobeSin[k] * turn.sin10) + 0.5;
                    const auto turning = grooveOf (scallopedRadius (samples.r[k], c));
                    groove = absorbed ? 0.0 : turning;
                    grooveMirrored = absorbedMirrored ? 0.0 : turning;
                }
                else
                {
                    groove = grooveMirrored = 0.0;
                }
            }

            // The rest is the same for both frames but for the grain: the two ride side by side.
            auto b = Pair::of (litTurned, litOther) - Pair::of (groove, grooveMirrored);
            b = b + Pair::all (samples.innerSheen[k]);
            b = b + Pair::all (samples.rimLight[k] * vis * 0.16);
            const auto grain = grainHashes (ui, vi);
            const auto values = withPointer (ui, vi, b + grainOffsets (grain.turned, grain.mirrored), vis);
            sums.turned += values.first();
            sums.mirrored += values.second();
        }

        return sums;
    }

    uint8_t toByte (double v) noexcept
    {
        return static_cast<uint8_t> (clamp01 (v) * 255.0 + 0.5);
    }

    /** How far the visibility the single-precision shading uses may lie from the exact one (see
        CoarseErfc). */
    constexpr double coarseVisibilityError = 3.0e-7;

#if VAREVID_KNOB_SSE2
    //==============================================================================
    // The same shading in single precision, the four samples of a pixel side by side.
    //
    // A frame keeps bytes, and most pixel values lie far from the edge between two bytes: there
    // single precision decides the bytes as surely as double precision does. Each pixel value
    // comes with a bound on how far it can be from the double-precision value, and a pixel whose
    // bytes could differ anywhere within that bound is shaded again in double precision. The
    // frames are thus exactly those of the double-precision shading, only most of their pixels
    // cost less.
    //
    // The bound, per sample, against the double-precision values:
    //  - the blended map normal (corners of at most unit length, weights rounded to float) is
    //    within 1.1e-6 per component, and turned back by a rounded cosine and sine within 2.5e-6;
    //  - normalised (its length is checked to be at least 0.9) within 6e-6 per component, so
    //    each dot product with a unit light vector is within 1.1e-5 < dotError;
    //  - the highlight's 40th power is within 40 h^39 dotError, h taken dotError above the
    //    single-precision highlight, plus 4e-6 for the rounding of the squarings;
    //  - all the rest (diffuse and fill terms, visibility, sheen, rim, both grooves, grain and
    //    their sums) within 3.2e-6 together;
    //  - the visibility comes from the coarse shadow scan, within coarseVisibilityError, and a value
    //    moves by at most 0.383 times the visibility's error (0.042 through the fill light, 0.181
    //    through the key light, 0.16 through the rim): visibilityShare.
    // A pixel's mean value is then within the mean of its samples' bounds, plus 2e-7 for the sum;
    // the bound used is twice all this.

    constexpr float dotError = 2.0e-5f;
    constexpr float visibilityShare = 0.4f * (float) coarseVisibilityError;

    /** The mean values of a fully covered pixel in a frame and in its mirror image, and the bound
        on how far both can be from the double-precision shading's. */
    struct SinglePrecisionPixel
    {
        float turned, mirrored, bound;
    };

    __m128 pow40 (__m128 v) noexcept
    {
        const auto v2 = _mm_mul_ps (v, v);
        const auto v5 = _mm_mul_ps (_mm_mul_ps (v2, v2), v);
        const auto v10 = _mm_mul_ps (v5, v5);
        const auto v20 = _mm_mul_ps (v10, v10);
        return _mm_mul_ps (v20, v20);
    }

    __m128 clamp01 (__m128 v) noexcept
    {
        return _mm_min_ps (_mm_max_ps (v, _mm_setzero_ps()), _mm_set1_ps (1.0f));
    }

    /** The highlight's cosine clamped to 1/8..1. Its powers (up to the 40th) then stay clear of the
        denormal range, where every multiplication would stall; below 1/8 the 40th power is under
        1e-36, which changes no value by more than the bounds allow for. */
    __m128 highlightOf (__m128 cosine) noexcept
    {
        return _mm_min_ps (_mm_max_ps (cosine, _mm_set1_ps (0.125f)), _mm_set1_ps (1.0f));
    }

    float sumOfLanes (__m128 v) noexcept
    {
        const auto pairs = _mm_add_ps (v, _mm_movehl_ps (v, v));
        return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_shuffle_ps (pairs, pairs, 1)));
    }

    /** The low 32 bits of the lane products, which SSE2 has only for two lanes at a time. */
    __m128i multiplyLow32 (__m128i a, __m128i b) noexcept
    {
        const auto even = _mm_mul_epu32 (a, b);
        const auto odd = _mm_mul_epu32 (_mm_srli_epi64 (a, 32), _mm_srli_epi64 (b, 32));
        return _mm_unpacklo_epi32 (_mm_shuffle_epi32 (even, _MM_SHUFFLE (0, 0, 2, 0)),
                                   _mm_shuffle_epi32 (odd, _MM_SHUFFLE (0, 0, 2, 0)));
    }

    /** grainOffset (mixGrain (h)) in four lanes. */
    __m128 grainOffsets (__m128i h) noexcept
    {
        h = _mm_xor_si128 (h, _mm_srli_epi32 (h, 16));
        h = multiplyLow32 (h, _mm_set1_epi32 ((int) 0x7feb352du));
        h = _mm_xor_si128 (h, _mm_srli_epi32 (h, 15));
        h = multiplyLow32 (h, _mm_set1_epi32 ((int) 0x846ca68bu));
        h = _mm_xor_si128 (h, _mm_srli_epi32 (h, 16));
        const auto steps = _mm_cvtepi32_ps (_mm_and_si128 (h, _mm_set1_epi32 (0xffff)));
        return _mm_mul_ps (
            _mm_set1_ps (0.004f),
            _mm_sub_ps (_mm_mul_ps (steps, _mm_set1_ps (1.0f / 65535.0f)), _mm_set1_ps (0.5f)));
    }

    /** The grain of four samples in a frame and in its mirror image, as grainHashes forms it. */
    struct GrainLanes
    {
        __m128 turned, mirrored;
    };

    forcedinline GrainLanes grainOf (const __m128d (&u)[2], const __m128d (&v)[2]) noexcept
    {
        const auto truncated = [] (const __m128d (&w)[2])
        {
            const auto scale = _mm_set1_pd (-6700.0);
            return _mm_unpacklo_epi64 (_mm_cvttpd_epi32 (_mm_mul_pd (scale, w[0])),
                                       _mm_cvttpd_epi32 (_mm_mul_pd (scale, w[1])));
        };

        // (17000 -+ across) 1973 + 89173 + along, multiplied out: wrap-around arithmetic is a ring.
        // Within the knob both cells fit 16 bits (|6700 u| <= 6700, 19000 - int (-6700 v) lies in
        // 12300..25700), so one 16-bit multiply-add forms each product, exactly.
        const auto times = [] (__m128i small, int factor)
        { return _mm_madd_epi16 (small, _mm_set1_epi32 (factor)); };
        const auto across = times (truncated (u), 1973);
        const auto along = times (_mm_sub_epi32 (_mm_set1_epi32 (19000), truncated (v)), 9277);
        const auto rest = _mm_add_epi32 (_mm_set1_epi32 ((int) (17000u * 1973u + 89173u)), along);
        return { grainOffsets (_mm_sub_epi32 (rest, across)), grainOffsets (_mm_add_epi32 (rest, across)) };
    }

    /** The map normals at four points, blended in single precision, one point per lane. */
    struct NormalLanes
    {
        __m128 x, y, z;
    };

    NormalLanes mapNormals (const HeightMap& map, const __m128d (&u)[2], const __m128d (&v)[2]) noexcept
    {
        const auto cells = HeightMap::cellsAt (u, v);
        alignas (16) std::array<int32_t, 4> indices;
        _mm_store_si128 (reinterpret_cast<__m128i*> (indices.data()), cells.indices);

        // A corner's normals of the four points, turned from one point per register into one
        // component per register.
        const auto corner = [&] (int down, int across)
        {
            __m128 n[4];
            for (size_t i = 0; i < 4; ++i)
                n[i] = _mm_load_ps (&map.corner ((size_t) indices[i], down, across)->nx);
            _MM_TRANSPOSE4_PS (n[0], n[1], n[2], n[3]);
            return NormalLanes{ n[0], n[1], n[2] };
        };
        const auto blend = [] (const NormalLanes& a, const NormalLanes& b, __m128 weightA, __m128 weightB)
        {
            const auto mix = [&] (__m128 p, __m128 q)
            { return _mm_add_ps (_mm_mul_ps (p, weightA), _mm_mul_ps (q, weightB)); };
            return NormalLanes{ mix (a.x, b.x), mix (a.y, b.y), mix (a.z, b.z) };
        };

        const auto before = _mm_sub_ps (_mm_set1_ps (1.0f), cells.across);
        const auto above = _mm_sub_ps (_mm_set1_ps (1.0f), cells.down);
        const auto top = blend (corner (0, 0), corner (0, 1), before, cells.across);
        const auto bottom = blend (corner (1, 0), corner (1, 1), before, cells.across);
        return blend (top, bottom, above, cells.down);
    }

    /** The groove's share of four samples where it follows the lobes, in double precision (it is
        rare), or 0 where it cannot reach 1e-9. */
    __m128 turningGrooves (const KnobSamples& samples, size_t first, const FrameTurn& turn) noexcept
    {
        alignas (16) std::array<float, 4> grooves{};
        for (size_t i = 0; i < 4; ++i)
        {
            const auto k = first + i;
            if (samples.grooveTurns[k] == 0 || samples.grooveBound[k] < 1.0e-9)
                continue;
            const auto c = 0.5 * (samples.lobeCos[k] * turn.cos10 + samples.lobeSin[k] * turn.sin10) + 0.5;
            grooves[i] = (float) grooveOf (scallopedRadius (samples.r[k], c));
        }
        return _mm_load_ps (grooves.data());
    }

    /** Shades a pixel covered by count samples (1..4) in single precision, or returns false where
        only double precision will do: on the pointer line (rare, and with its own blend) and where a
        normal came out short. A pixel with fewer samples is worked out four samples wide all the
        same, reading on into the samples that follow (there are always three more), and only its
        own count.  */
    bool shadePixelSingle (const HeightMap& map, const KnobSamples& samples, size_t first, int count,
                           const FrameTurn& turn, double vis, bool turningGroove,
                           SinglePrecisionPixel& result) noexcept
    {
        // u and v exactly as the double-precision shading forms them: the grain truncates them.
        const auto cosA = _mm_set1_pd (turn.rot.cosA), sinA = _mm_set1_pd (turn.rot.sinA);
        __m128d u[2], v[2];
        auto onPointer = _mm_setzero_pd();
        for (size_t half = 0; half < 2; ++half)
        {
            const auto x = _mm_loadu_pd (&samples.x[first + 2 * half]);
            const auto y = _mm_loadu_pd (&samples.y[first + 2 * half]);
            u[half] = _mm_sub_pd (_mm_mul_pd (x, cosA), _mm_mul_pd (y, sinA));
            v[half] = _mm_add_pd (_mm_mul_pd (x, sinA), _mm_mul_pd (y, cosA));

            const auto absU = _mm_andnot_pd (_mm_set1_pd (-0.0), u[half]);
            onPointer =
                _mm_or_pd (onPointer, _mm_and_pd (_mm_and_pd (_mm_cmpgt_pd (v[half], _mm_set1_pd (0.785)),
                                                              _mm_cmplt_pd (v[half], _mm_set1_pd (0.915))),
                                                  _mm_cmplt_pd (absU, _mm_set1_pd (0.011))));
        }
        if (_mm_movemask_pd (onPointer) != 0)
            return false;

        // The map normal turned back to the screen, normalised.
        const auto [mx, my, mz] = mapNormals (map, u, v);
        const auto c = _mm_set1_ps ((float) turn.rot.cosA), s = _mm_set1_ps ((float) turn.rot.sinA);
        auto nx = _mm_add_ps (_mm_mul_ps (mx, c), _mm_mul_ps (my, s));
        auto ny = _mm_sub_ps (_mm_mul_ps (my, c), _mm_mul_ps (mx, s));
        auto nz = mz;
        const auto lengthSquared =
            _mm_add_ps (_mm_add_ps (_mm_mul_ps (nx, nx), _mm_mul_ps (ny, ny)), _mm_mul_ps (nz, nz));
        if (_mm_movemask_ps (_mm_cmplt_ps (lengthSquared, _mm_set1_ps (0.81f))) != 0)
            return false;
        const auto scale = _mm_div_ps (_mm_set1_ps (1.0f), _mm_sqrt_ps (lengthSquared));
        nx = _mm_mul_ps (nx, scale);
        ny = _mm_mul_ps (ny, scale);
        nz = _mm_mul_ps (nz, scale);

        const auto along = [&] (const Vec3& light)
        {
            return _mm_add_ps (_mm_add_ps (_mm_mul_ps (nx, _mm_set1_ps ((float) light.x)),
                                           _mm_mul_ps (ny, _mm_set1_ps ((float) light.y))),
                               _mm_mul_ps (nz, _mm_set1_ps ((float) light.z)));
        };
        const auto highlight = highlightOf (along (halfVector));
        const auto key = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (0.091f), clamp01 (along (keyLight))),
                                     _mm_mul_ps (_mm_set1_ps (0.09f), pow40 (highlight)));
        const auto visibility = _mm_set1_ps ((float) vis), dim = _mm_set1_ps ((float) (0.42 * vis + 0.58));
        const auto common = _mm_mul_ps (key, visibility);

        // The mirror image's normal has the opposite x.
        const auto fillX = _mm_mul_ps (nx, _mm_set1_ps ((float) fillLight.x));
        const auto fillYZ = _mm_add_ps (_mm_mul_ps (ny, _mm_set1_ps ((float) fillLight.y)),
                                        _mm_mul_ps (nz, _mm_set1_ps ((float) fillLight.z)));
        const auto shade = [&] (__m128 fill)
        {
            return _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_set1_ps (0.035f), clamp01 (fill)),
                                                       _mm_set1_ps (0.066f)),
                                           dim),
                               common);
        };

        const auto extra =
            _mm_sub_ps (_mm_add_ps (_mm_loadu_ps (&samples.fixedShade[first]),
                                    _mm_mul_ps (_mm_loadu_ps (&samples.rimShade[first]), visibility)),
                        turningGroove ? turningGrooves (samples, first, turn) : _mm_setzero_ps());
        const auto [grainTurned, grainMirrored] = grainOf (u, v);
        const auto turned =
            clamp01 (_mm_add_ps (_mm_add_ps (shade (_mm_add_ps (fillYZ, fillX)), extra), grainTurned));
        const auto mirrored =
            clamp01 (_mm_add_ps (_mm_add_ps (shade (_mm_sub_ps (fillYZ, fillX)), extra), grainMirrored));

        // Bound of the highlight's power: 40 h^39 dotError with h raised by dotError.
        const auto h = _mm_min_ps (_mm_add_ps (highlight, _mm_set1_ps (dotError)), _mm_set1_ps (1.0f));
        const auto h2 = _mm_mul_ps (h, h), h4 = _mm_mul_ps (h2, h2), h8 = _mm_mul_ps (h4, h4);
        const auto h32 = _mm_mul_ps (_mm_mul_ps (h8, h8), _mm_mul_ps (h8, h8));
        const auto h39 = _mm_mul_ps (_mm_mul_ps (h32, h4), _mm_mul_ps (h2, h));

        const auto counted = _mm_cmplt_ps (_mm_setr_ps (0.0f, 1.0f, 2.0f, 3.0f), _mm_set1_ps ((float) count));
        const auto mean = [counted, perSample = 1.0f / (float) count] (__m128 lanes)
        { return sumOfLanes (_mm_and_ps (lanes, counted)) * perSample; };
        result.turned = mean (turned);
        result.mirrored = mean (mirrored);
        result.bound = 2.0f * (3.4e-6f + visibilityShare + 0.09f * 40.0f * dotError * mean (h39));
        return true;
    }

    /** shadePixelSingle for a pixel on the plain dome, whose lighting the samples hold. Against the
        double-precision shading the dome's normal is within 3e-7 per component, its dot products
        within dotErrorOnDome; the rest is as in shadePixelSingle but for the lighting's own rounding,
        now only that of its three stored factors. */
    void shadeDomePixelSingle (const KnobSamples& samples, size_t first, const FrameTurn& turn, double vis,
                               SinglePrecisionPixel& result) noexcept
    {
        constexpr float dotErrorOnDome = 1.0e-6f;
        const auto cosA = _mm_set1_pd (turn.rot.cosA), sinA = _mm_set1_pd (turn.rot.sinA);
        __m128d u[2], v[2];
        for (size_t half = 0; half < 2; ++half)
        {
            const auto x = _mm_loadu_pd (&samples.x[first + 2 * half]);
            const auto y = _mm_loadu_pd (&samples.y[first + 2 * half]);
            u[half] = _mm_sub_pd (_mm_mul_pd (x, cosA), _mm_mul_pd (y, sinA));
            v[half] = _mm_add_pd (_mm_mul_pd (x, sinA), _mm_mul_pd (y, cosA));
        }

        const auto visibility = _mm_set1_ps ((float) vis), dim = _mm_set1_ps ((float) (0.42 * vis + 0.58));
        const auto common = _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (&samples.domeKey[first]), visibility),
                                        _mm_loadu_ps (&samples.fixedShade[first]));
        const auto [grainTurned, grainMirrored] = grainOf (u, v);
        const auto value = [&] (const float* fill, __m128 grain)
        { return clamp01 (_mm_add_ps (_mm_add_ps (_mm_mul_ps (_mm_loadu_ps (fill), dim), common), grain)); };

        const auto h = highlightOf (
            _mm_add_ps (_mm_loadu_ps (&samples.domeHighlight[first]), _mm_set1_ps (dotErrorOnDome)));
        const auto h2 = _mm_mul_ps (h, h), h4 = _mm_mul_ps (h2, h2), h8 = _mm_mul_ps (h4, h4);
        const auto h32 = _mm_mul_ps (_mm_mul_ps (h8, h8), _mm_mul_ps (h8, h8));
        const auto h39 = _mm_mul_ps (_mm_mul_ps (h32, h4), _mm_mul_ps (h2, h));

        result.turned = sumOfLanes (value (&samples.domeFill[first], grainTurned)) * 0.25f;
        result.mirrored = sumOfLanes (value (&samples.domeFillMirrored[first], grainMirrored)) * 0.25f;
        result.bound =
            2.0f * (1.0e-6f + visibilityShare + 0.09f * 40.0f * dotErrorOnDome * sumOfLanes (h39) * 0.25f);
    }

    /** The pixel pixelOf makes for a mean value whose opaque bytes (in memory order) are given, when
        only some of its samples cover the knob. */
    juce::PixelARGB partlyCovered (uint32_t opaque, int covered) noexcept
    {
        juce::PixelARGB pixel (toByte (covered / 4.0), (uint8_t) (opaque >> 16), (uint8_t) (opaque >> 8),
                               (uint8_t) opaque);
        pixel.premultiply();
        return pixel;
    }

    /** The bytes of an opaque pixel in memory order (blue, green, red, alpha) whose mean value lies
        within bound of value, if they are the same wherever in that range it lies.

        A byte is the whole part of t = 255 c a + 0.5, c being the channel's share of the value a.
        Below 256 the single-precision t here is within 3.1e-5 of the double-precision one for the
        same a (the rounded factor and two roundings), so where it lies farther than 255 bound +
        1e-4 from every integer its whole part is the byte toByte gives. */
    bool certainBytes (float value, float bound, uint32_t& pixel) noexcept
    {
        const auto t = _mm_add_ps (
            _mm_mul_ps (_mm_set1_ps (value), _mm_setr_ps (0.995f * 255.0f, 255.0f, 0.94f * 255.0f, 0.0f)),
            _mm_setr_ps (0.5f, 0.5f, 0.5f, 255.5f));
        const auto whole = _mm_cvttps_epi32 (t);
        const auto fraction = _mm_sub_ps (t, _mm_cvtepi32_ps (whole));
        const auto margin = _mm_set1_ps (255.0f * bound + 1.0e-4f);
        const auto clear = _mm_and_ps (_mm_cmpgt_ps (fraction, margin),
                                       _mm_cmplt_ps (fraction, _mm_sub_ps (_mm_set1_ps (1.0f), margin)));
        if (_mm_movemask_ps (clear) != 0xf)
            return false;

        const auto words = _mm_packs_epi32 (whole, whole);
        pixel = (uint32_t) _mm_cvtsi128_si32 (_mm_packus_epi16 (words, words));
        return true;
    }
#endif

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

    juce::PixelARGB pixelOf (double sum, int covered) noexcept
    {
        // Most pixels are covered by all four samples: opaque, where premultiplying changes nothing
        // and the mean is an exact quarter of the sum.
        if (covered == 4)
        {
            const auto a = sum * 0.25;
            return juce::PixelARGB (255, toByte (0.94 * a), toByte (a), toByte (0.995 * a));
        }

        // As juce::Colour would make it, premultiplied, without going through one.
        const auto a = sum / covered;
        juce::PixelARGB pixel (toByte (covered / 4.0), toByte (0.94 * a), toByte (a), toByte (0.995 * a));
        pixel.premultiply();
        return pixel;
    }

    /** Shades a block of a frame turned by theta and, where mirrored is given, the mirrored block
        of the frame turned by -theta. */
    void shadeBlock (juce::Image::BitmapData& bitmap, juce::Image::BitmapData* mirrored, const HeightMap& map,
                     const ScreenGrid& grid, const FrameTurn& turn, const FrameShadows& shadows,
                     juce::Rectangle<int> block, TimeKnobShading shading)
    {
        const auto singleFirst = VAREVID_KNOB_SSE2 && shading == TimeKnobShading::fast;

        for (int row = block.getY(); row < block.getBottom(); ++row)
        {
            auto* line = reinterpret_cast<juce::PixelARGB*> (bitmap.getLinePointer (row));
            auto* mirroredLine = mirrored != nullptr
                                     ? reinterpret_cast<juce::PixelARGB*> (mirrored->getLinePointer (row))
                                     : nullptr;

            for (int column = block.getX(); column < block.getRight(); ++column)
            {
                const auto index = grid.pixelIndex (row, column);
                const int covered = grid.coverage[index];
                if (covered == 0)
                    continue;

                const auto place = (size_t) grid.coveredIndex[index];
                const auto first = grid.firstSample[index];
#if VAREVID_KNOB_SSE2
                const auto vis = singleFirst ? shadows.coarse[place] : 0.0;
                SinglePrecisionPixel single;
                uint32_t turnedPixel = 0, mirroredPixel = 0;
                const auto shadedSingle =
                    singleFirst &&
                    (grid.onInnerDome[index] != 0
                         ? (shadeDomePixelSingle (grid.samples, first, turn, vis, single), true)
                         : shadePixelSingle (map, grid.samples, first, covered, turn, vis,
                                             grid.turningGroove[index] != 0, single));
                if (shadedSingle && certainBytes (single.turned, single.bound, turnedPixel) &&
                    (mirroredLine == nullptr || certainBytes (single.mirrored, single.bound, mirroredPixel)))
                {
                    const auto put = [covered] (juce::PixelARGB& pixel, uint32_t bytes)
                    {
                        if (covered == 4)
                            std::memcpy (static_cast<void*> (&pixel), &bytes, sizeof (bytes));
                        else
                            pixel.set (partlyCovered (bytes, covered));
                    };
                    put (line[column], turnedPixel);
                    if (mirroredLine != nullptr)
                        put (mirroredLine[grid.size - 1 - column], mirroredPixel);
                    continue;
                }
#endif
                const auto sums =
                    sumOfSampleValues (map, grid.samples, first, covered, turn, shadows.exact (place));
                line[column].set (pixelOf (sums.turned, covered));
                if (mirroredLine != nullptr)
                    mirroredLine[grid.size - 1 - column].set (pixelOf (sums.mirrored, covered));
            }
        }
    }

    /** Frame k and frame 240 - k are turned by opposite angles, so one is the other's mirror image
        apart from the side light and the grain: they are shaded together, as a pair. The middle frame
        (the pointer straight up) is its own mirror image and makes a pair on its own. */
    constexpr int numFramePairs = FrameBank::numFrames / 2 + 1;

    int mirrorOfFrame (int frame) noexcept
    {
        return FrameBank::numFrames - 1 - frame;
    }

    /** Frames a few degrees apart turn a screen block to nearly the same part of the map, so a group
        of neighbouring frame pairs is shaded block by block, each block for every pair of the group
        while its part of the map is in cache. */
    struct FrameGroup
    {
        static constexpr int size = 4;
        std::array<FrameShadows, size> shadows;

        void render (juce::Image* frames, int firstPair, int count, const HeightMap& map,
                     const ScreenGrid& grid, TimeKnobShading shading)
        {
            std::array<FrameTurn, size> turns{};
            std::array<Rotation, size> rotations{};
            std::vector<std::unique_ptr<juce::Image::BitmapData>> bitmaps, mirroredBitmaps;

            const auto makeBitmap = [&grid] (juce::Image& frame)
            {
                frame =
                    juce::Image (juce::Image::ARGB, grid.size, grid.size, true, juce::SoftwareImageType());
                return std::make_unique<juce::Image::BitmapData> (frame, juce::Image::BitmapData::writeOnly);
            };

            for (int i = 0; i < count; ++i)
            {
                const auto frame = firstPair + i;
                turns[(size_t) i] = FrameTurn::of (FrameBank::angleOfFrame (frame));
                rotations[(size_t) i] = turns[(size_t) i].rot;
                bitmaps.push_back (makeBitmap (frames[frame]));

                const auto mirror = mirrorOfFrame (frame);
                mirroredBitmaps.push_back (mirror != frame ? makeBitmap (frames[mirror]) : nullptr);
            }

            // A strip of rows is shaded as soon as its shadows are known, while their visibility is
            // still in cache.
            ShadowScans scans (map, grid, rotations.data(), count, shadows.data(),
                               VAREVID_KNOB_SSE2 && shading == TimeKnobShading::fast);
            constexpr int block = 8;
            for (int top = 0; top < grid.size; top += block)
            {
                scans.scanRows (top, std::min (top + block, grid.size));
                for (int left = 0; left < grid.size; left += block)
                    for (int i = 0; i < count; ++i)
                        shadeBlock (*bitmaps[(size_t) i], mirroredBitmaps[(size_t) i].get(), map, grid,
                                    turns[(size_t) i], shadows[(size_t) i],
                                    juce::Rectangle<int> (left, top, block, block)
                                        .getIntersection ({ grid.size, grid.size }),
                                    shading);
            }
        }
    };
} // namespace

int timeKnobFrameSize (int requestedSize) noexcept
{
    return juce::jlimit (64, 384, requestedSize);
}

FrameBank renderTimeKnobBank (int requestedSize, int numThreads, TimeKnobShading shading)
{
    const auto size = timeKnobFrameSize (requestedSize);
    const HeightMap map (numThreads);
    const auto grid = makeScreenGrid (size, numThreads);

    // Each frame's image is made (and cleared) by the thread that renders it.
    FrameBank bank;
    bank.frames.resize (FrameBank::numFrames);

    // Small groups of pairs, so that two threads share them evenly.
    constexpr int numGroups = (numFramePairs + FrameGroup::size - 1) / FrameGroup::size;
    std::vector<FrameGroup> groups ((size_t) std::max (numThreads, 1));

    parallelFor (numGroups, numThreads,
                 [&] (int group, int worker)
                 {
                     const auto first = group * FrameGroup::size;
                     groups[(size_t) worker].render (bank.frames.data(), first,
                                                     std::min (FrameGroup::size, numFramePairs - first), map,
                                                     grid, shading);
                 });

    return bank;
}
} // namespace varevid::knob
