#pragma once

#include "controls/knobframes/KnobAvx2.h"
#include "controls/knobframes/KnobShadingMath.h"
#include "controls/knobframes/ParallelFor.h"

#include <juce_core/juce_core.h>

#include <vector>

// The time knob's shape and the height map its frames are shaded from. Part of the time-knob
// renderer (TimeKnobRenderer.cpp), which alone includes it.
namespace varevid::knob::timeknob
{
//==============================================================================
// The knob's shape, in its own unrotated frame (lobe 0 points straight up).

/** Radius where the ten lobes bulge: below 0.68 the knob is round. */
constexpr double lobeStart = 0.68;

/** 0.5 cos (10 atan2 (x, y)) + 0.5 for a point away from the centre. The tenfold cosine is the
    real part of ((y + i x) / r)^10, formed by squaring: the same value to 1e-15 at a tenth of
    the cost of the arctangent and cosine, which the height map pays for a million points. */
inline double lobeCosine (double x, double y) noexcept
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
inline double scallopedRadius (double r, double c) noexcept
{
    const auto q = smooth01 ((r - lobeStart) / 0.28);
    return r / ((1.0 - 0.026 * square (square (c)) * q) * 0.97);
}

/** Height of the knob: a domed centre, a raised ring, a falling shoulder and a low skirt. */
inline double heightOf (double rs, double r) noexcept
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

/** Whether the height at radius r depends on the lobes: from r = 0.97 on the scalloped radius is
    at least 1 whatever the lobes do, and inside lobeStart they are not there. */
inline bool lobesShapeHeightAt (double r) noexcept
{
    return r > lobeStart && r < 0.97;
}

/** The height at radius r, where c is the lobe cosine (read only where the lobes shape it). */
inline double heightAtRadius (double r, double c) noexcept
{
    return r >= 0.97 ? heightOf (1.0, r)
                     : heightOf (scallopedRadius (r, lobesShapeHeightAt (r) ? c : 0.0), r);
}

inline double heightAt (double x, double y) noexcept
{
    const auto r = std::sqrt (x * x + y * y);
    return heightAtRadius (r, lobesShapeHeightAt (r) ? lobeCosine (x, y) : 0.0);
}

/** lobeCosine at two points whose distances from the centre are r, each lane with exactly its
    operations (its scale is 1 / r, the same square root); a lane at the centre gives a NaN. */
inline DoublePair lobeCosines (DoublePair x, DoublePair y, DoublePair r) noexcept
{
    const auto scale = DoublePair::all (1.0) / r;
    const auto c = y * scale, s = x * scale;
    const auto two = DoublePair::all (2.0);
    const auto c2 = c * c - s * s, s2 = two * c * s;
    const auto c4 = c2 * c2 - s2 * s2, s4 = two * c2 * s2;
    const auto c5 = c4 * c - s4 * s, s5 = c4 * s + s4 * c;
    return DoublePair::all (0.5) * (c5 * c5 - s5 * s5) + DoublePair::all (0.5);
}

/** heightAt at two points, each lane exactly as heightAt works it out: the square roots and the
    lobe cosines two at a time, the piecewise profile lane by lane. */
inline DoublePair heightsAt (DoublePair x, DoublePair y) noexcept
{
    const auto r = sqrt (x * x + y * y);
    const auto c = lobeCosines (x, y, r);
    return DoublePair::of (heightAtRadius (r.first(), c.first()), heightAtRadius (r.second(), c.second()));
}

//==============================================================================
// Height map: normals and heights on a fine grid, sampled bilinearly while shading.

/** The two lanes of a pair truncated towards zero, as ints (on SSE2 also in the low 32-bit lanes of
    a register) and back as doubles. */
struct TruncatedPair
{
    int first, second;
    DoublePair whole;
#if VAREVID_KNOB_SSE2
    __m128i ints;
#endif

    static TruncatedPair of (DoublePair v) noexcept
    {
#if VAREVID_KNOB_SSE2
        const auto ints = _mm_cvttpd_epi32 (v.lanes);
        return { _mm_cvtsi128_si32 (ints),
                 _mm_cvtsi128_si32 (_mm_shuffle_epi32 (ints, 1)),
                 { _mm_cvtepi32_pd (ints) },
                 ints };
#else
        const auto a = (int) v.first(), b = (int) v.second();
        return { a, b, DoublePair::of (a, b) };
#endif
    }
};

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
    // The map is worked out for one quarter and mirrored into the others, and is not cleared first:
    // with an odd count the middle row and column would be left unwritten.
    static_assert (cells % 2 == 0);

    /** Radius beyond which no cell is read (see the constructor). */
    static constexpr double unreadBeyond = 1.01;

    explicit HeightMap (int numThreads)
        : normals (storedCells)
        , heights (storedCells)
    {
        // Left uninitialised: the cells that are ever read (those within unreadBeyond) are all
        // written below, so the pages of the 13 MB are first touched by the threads that fill them,
        // and the corner tiles beyond the knob are never touched at all.
        jassert (reinterpret_cast<uintptr_t> (normals.get()) % alignof (MapNormal) == 0);

        constexpr double step = 0.0008;
        constexpr int last = cells - 1;

        // The knob is symmetric about both axes, and so, to the bit, is every height the map is made
        // of: mirrored rows and columns have exactly opposite y and x, the lobe cosine of (x, -y) is
        // formed from exactly negated terms and squares them away, and a - b is exactly -(b - a).
        // So only the top left quarter is worked out: the other rows take their own slope (from the
        // same two heights, the other way round) and the other columns the x slope negated.
        parallelFor (
            cells / 2, numThreads,
            [&] (int row, int)
            {
                const auto y = (last - 2.0 * row) / last * extent;

                for (int column = 0; column < cells / 2; ++column)
                {
                    const auto x = (2.0 * column - last) / last * extent;

                    // Only points within the knob are ever looked up, and the four cells around
                    // one lie within 0.004 of it: the map's corners beyond are never read.
                    if (x * x + y * y > square (unreadBeyond))
                        continue;

                    const auto across = heightsAt (DoublePair::of (x + step, x - step), DoublePair::all (y));
                    const auto dx = (across.first() - across.second()) / (2.0 * step);
                    const auto upDown = heightsAt (DoublePair::all (x), DoublePair::of (y + step, y - step));
                    const auto above = upDown.first(), below = upDown.second();
                    const auto dy = (above - below) / (2.0 * step);
                    const auto dyMirrored = (below - above) / (2.0 * step);
                    const auto h = (float) heightAt (x, y);

                    storeMirroredColumns (row, column, normalised ({ -dx, -dy, 1.0 }), h);
                    storeMirroredColumns (last - row, column, normalised ({ -dx, -dyMirrored, 1.0 }), h);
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
            return { _mm_cvtsd_f64 (xy), _mm_cvtsd_f64 (_mm_unpackhi_pd (xy, xy)), _mm_cvtsd_f64 (z), 0.0 };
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

    /** sample<false> at two points at once, which must both lie within the unit circle: each lane
        works out exactly what sample<false> does. */
    DoublePair sampleHeights (DoublePair u, DoublePair v) const noexcept
    {
        const auto perUnit = DoublePair::all (cellsPerUnit), half = DoublePair::all (halfSpan);
        const auto fx = u * perUnit + half, fy = half - v * perUnit;
        const auto columns = TruncatedPair::of (fx), rows = TruncatedPair::of (fy);
        const auto tx = fx - columns.whole, ty = fy - rows.whole;

        // The corners across lie side by side in a tile: one load gives a lane's two.
        DoublePair a, b, c, d;
#if VAREVID_KNOB_SSE2
        const auto indices = indicesOf (rows.ints, columns.ints);
        const auto first = (size_t) _mm_cvtsi128_si32 (indices);
        const auto second = (size_t) _mm_cvtsi128_si32 (_mm_shuffle_epi32 (indices, 1));
        const auto above = _mm_unpacklo_ps (cornersAt (&heights[first]), cornersAt (&heights[second]));
        const auto below = _mm_unpacklo_ps (cornersAt (&heights[first + tileStride]),
                                            cornersAt (&heights[second + tileStride]));
        a = { _mm_cvtps_pd (above) };
        b = { _mm_cvtps_pd (_mm_movehl_ps (above, above)) };
        c = { _mm_cvtps_pd (below) };
        d = { _mm_cvtps_pd (_mm_movehl_ps (below, below)) };
#else
        const auto first = indexOf (rows.first, columns.first),
                   second = indexOf (rows.second, columns.second);
        const auto corner = [&] (size_t offset)
        { return DoublePair::of (heights[first + offset], heights[second + offset]); };
        a = corner (0);
        b = corner (1);
        c = corner (tileStride);
        d = corner (tileStride + 1);
#endif

        const auto one = DoublePair::all (1.0);
        const auto top = a * (one - tx) + b * tx;
        const auto bottom = c * (one - tx) + d * tx;
        return top * (one - ty) + bottom * ty;
    }

#if VAREVID_KNOB_AVX2
    /** sampleHeights at four points at a time, for processors with AVX2: each lane works out
        exactly what sample<false> does, the same products and sums in the same order. It holds the
        cells by pointer, which a loop can keep in a register (the map's own would be read again
        after every store). */
    struct HeightSampler
    {
        const float* heights;

        /** The cells of four points (their indices, as cellAt gives them) and how far into them
            the points lie. */
        struct Cells
        {
            __m128i indices;
            __m256d across, down;
        };

        VAREVID_KNOB_AVX2_FUNCTION static Cells cellsAt (__m256d u, __m256d v) noexcept;

        /** The heights blended from the cells at the four indices. */
        VAREVID_KNOB_AVX2_FUNCTION __m256d heightsIn (const uint32_t* indices, __m256d across,
                                                      __m256d down) const noexcept;
    };

    HeightSampler heightSampler() const noexcept
    {
        return { heights.get() };
    }
#endif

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
        return { indicesOf (row, column), _mm_movelh_ps (across[0], across[1]),
                 _mm_movelh_ps (down[0], down[1]) };
    }

    /** A cell's height and the one across from it, in the low lanes. */
    static __m128 cornersAt (const float* cell) noexcept
    {
        return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (cell)));
    }

    /** indexOf for the cells in the 32-bit lanes of rows and columns, as two sums of 16-bit
        products: (tile row, tile column) by (tilesPerRow x tileCells, tileCells) and (row within,
        column within) by (tileStride, 1). */
    static __m128i indicesOf (__m128i row, __m128i column) noexcept
    {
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
        return _mm_add_epi32 (tile, inTile);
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
        const auto within = (size_t) (row & (tileSide - 1)) * tileStride + (size_t) (column & (tileSide - 1));
        return tile * tileCells + within;
    }

    /** Writes a cell of the left half and its mirror image in the right half. */
    void storeMirroredColumns (int row, int column, Vec3 n, float h) noexcept
    {
        store (row, column, { (float) n.x, (float) n.y, (float) n.z, 0.0f }, h);
        store (row, cells - 1 - column, { (float) -n.x, (float) n.y, (float) n.z, 0.0f }, h);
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

    juce::HeapBlock<MapNormal> normals;
    juce::HeapBlock<float> heights; // apart from the normals: the shadow scan reads only these
};

#if VAREVID_KNOB_AVX2
VAREVID_KNOB_AVX2_FUNCTION inline HeightMap::HeightSampler::Cells
    HeightMap::HeightSampler::cellsAt (__m256d u, __m256d v) noexcept
{
    const auto perUnit = _mm256_set1_pd (cellsPerUnit), half = _mm256_set1_pd (halfSpan);
    const auto fx = _mm256_add_pd (_mm256_mul_pd (u, perUnit), half);
    const auto fy = _mm256_sub_pd (half, _mm256_mul_pd (v, perUnit));
    const auto columns = _mm256_cvttpd_epi32 (fx), rows = _mm256_cvttpd_epi32 (fy);
    return { indicesOf (rows, columns), _mm256_sub_pd (fx, _mm256_cvtepi32_pd (columns)),
             _mm256_sub_pd (fy, _mm256_cvtepi32_pd (rows)) };
}

VAREVID_KNOB_AVX2_FUNCTION inline __m256d
    HeightMap::HeightSampler::heightsIn (const uint32_t* indices, __m256d tx, __m256d ty) const noexcept
{
    // As in the pairs, one load gives a lane's two corners across; then all four lanes' left
    // corners and right corners are put side by side.
    const auto* first = &heights[indices[0]];
    const auto* second = &heights[indices[1]];
    const auto* third = &heights[indices[2]];
    const auto* fourth = &heights[indices[3]];
    const auto above01 = _mm_unpacklo_ps (cornersAt (first), cornersAt (second));
    const auto above23 = _mm_unpacklo_ps (cornersAt (third), cornersAt (fourth));
    const auto below01 = _mm_unpacklo_ps (cornersAt (first + tileStride), cornersAt (second + tileStride));
    const auto below23 = _mm_unpacklo_ps (cornersAt (third + tileStride), cornersAt (fourth + tileStride));
    const auto a = _mm256_cvtps_pd (_mm_movelh_ps (above01, above23));
    const auto b = _mm256_cvtps_pd (_mm_movehl_ps (above23, above01));
    const auto c = _mm256_cvtps_pd (_mm_movelh_ps (below01, below23));
    const auto d = _mm256_cvtps_pd (_mm_movehl_ps (below23, below01));

    const auto one = _mm256_set1_pd (1.0);
    const auto before = _mm256_sub_pd (one, tx);
    const auto top = _mm256_add_pd (_mm256_mul_pd (a, before), _mm256_mul_pd (b, tx));
    const auto bottom = _mm256_add_pd (_mm256_mul_pd (c, before), _mm256_mul_pd (d, tx));
    return _mm256_add_pd (_mm256_mul_pd (top, _mm256_sub_pd (one, ty)), _mm256_mul_pd (bottom, ty));
}
#endif
} // namespace varevid::knob::timeknob
