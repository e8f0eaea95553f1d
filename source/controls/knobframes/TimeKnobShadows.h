#pragma once

#include "controls/knobframes/KnobSimd.h"
#include "controls/knobframes/TimeKnobShading.h"

#include <array>
#include <vector>

// The time knob's soft shadows: a horizon scan down each column of each frame. Part of the
// time-knob renderer (TimeKnobRenderer.cpp), which alone includes it apart from the scan's tests.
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

    /** The same at two points, lane for lane the same value. Clamped to the ends of the table, a
        point takes the end's value with a fraction of 0: exactly the 2 and 0 of the scalar form. */
    DoublePair operator() (DoublePair x) const noexcept
    {
#if VAREVID_KNOB_SSE2
        const auto clamped =
            atMost (atLeast (x, DoublePair::all (ErfcTable::start)), DoublePair::all (ErfcTable::end));
        const auto position = (clamped - DoublePair::all (ErfcTable::start)) * DoublePair::all (stepsPerUnit);
        const auto steps = TruncatedPair::of (position);
        const auto fraction = position - steps.whole;

        // Each lane's two neighbouring values in one load; their difference in single precision, as
        // the scalar form takes it.
        const auto both = _mm_unpacklo_ps (pairAt (steps.first), pairAt (steps.second));
        const auto differences = _mm_sub_ps (_mm_movehl_ps (both, both), both);
        return DoublePair{ _mm_cvtps_pd (both) } + DoublePair{ _mm_cvtps_pd (differences) } * fraction;
#else
        return DoublePair::of ((*this) (x.first()), (*this) (x.second()));
#endif
    }

#if VAREVID_KNOB_AVX2
    /** The same at four points, each lane as the pairs work it out, in two steps (positionsOf, then
        valuesAt) that a loop can take in separate passes: where the points lie in the table (the
        steps, each the first of the two values interpolated between, and how far past them) ... */
    struct Positions
    {
        __m128i steps;
        __m256d fractions;
    };

    VAREVID_KNOB_AVX2_FUNCTION static Positions positionsOf (__m256d x) noexcept
    {
        const auto clamped = _mm256_min_pd (_mm256_max_pd (x, _mm256_set1_pd (ErfcTable::start)),
                                            _mm256_set1_pd (ErfcTable::end));
        const auto position = _mm256_mul_pd (_mm256_sub_pd (clamped, _mm256_set1_pd (ErfcTable::start)),
                                             _mm256_set1_pd (stepsPerUnit));
        const auto steps = _mm256_cvttpd_epi32 (position);
        return { steps, _mm256_sub_pd (position, _mm256_cvtepi32_pd (steps)) };
    }

    /** ... and the values there (the steps as positionsOf gives them). */
    VAREVID_KNOB_AVX2_FUNCTION __m256d valuesAt (const uint32_t* steps, __m256d fractions) const noexcept
    {
        const auto pairs01 = _mm_unpacklo_ps (pairAt (steps[0]), pairAt (steps[1]));
        const auto pairs23 = _mm_unpacklo_ps (pairAt (steps[2]), pairAt (steps[3]));
        const auto atSteps = _mm_movelh_ps (pairs01, pairs23);
        const auto differences = _mm_sub_ps (_mm_movehl_ps (pairs23, pairs01), atSteps);
        return _mm256_add_pd (_mm256_cvtps_pd (atSteps),
                              _mm256_mul_pd (_mm256_cvtps_pd (differences), fractions));
    }
#endif

private:
    static constexpr int stepsPerUnit = 512;

#if VAREVID_KNOB_SSE2
    /** The values at step and the step after, in the low lanes. */
    __m128 pairAt (uint32_t step) const noexcept
    {
        return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (&values[step])));
    }
#endif
    static constexpr auto numSteps = (size_t) ((ErfcTable::end - ErfcTable::start) * stepsPerUnit);

    CoarseErfc()
    {
        const auto& exact = ErfcTable::get();
        for (size_t i = 0; i <= numSteps; ++i)
            values[i] = (float) exact (ErfcTable::start + (double) i / stepsPerUnit);
        values[numSteps + 1] = 0.0f;
    }

    // One value past the end, so that a point clamped to the end reads a pair.
    std::array<float, numSteps + 2> values;
};

/** What the shadow scan leaves for a frame's covered pixels, by their place among the covered
    pixels: their visibility to within coarseVisibilityError (coarse: half the coarse function's
    error), which the single-precision shading uses, and for the covered pixels of the rows
    scanned last how far each lies below each of its three horizons, from which its exact
    visibility follows. Only the rows just scanned: the shading reads them before the scan moves
    on, and so they stay in cache. */
struct FrameShadows
{
    std::vector<double> coarse;

    std::array<std::vector<double>, 3> depths; // by place, from firstPlace on
    size_t firstPlace = 0;

    /** A pixel lying depth below a horizon gets 0.5 erfc ((depth - horizonLift) / horizonSoftness)
        of that elevation's light, and the mean of the three elevations' shares. The coarse
        visibility multiplies by perSoftness instead of dividing by the softness. */
    static constexpr double horizonLift = 0.002, horizonSoftness = 0.004, perSoftness = 250.0;

    static double visibilityOf (const std::array<double, 3>& d) noexcept
    {
        const auto& erfc = ErfcTable::get();
        double sum = 0.0;
        for (const auto depth : d)
            sum += 0.5 * erfc ((depth - horizonLift) / horizonSoftness);
        return sum / 3.0;
    }

    /** What the coarse complementary error function takes for a pixel depth below a horizon, in
        every lane (DoublePair, or simd::avx2::Doubles four at a time). */
    template <typename Doubles>
    static Doubles coarseTermArgument (const Doubles& depth) noexcept
    {
        return (depth - Doubles::all (horizonLift)) * Doubles::all (perSoftness);
    }

    /** The coarse visibility from the coarse function's values for the three elevations. */
    template <typename Doubles>
    static Doubles coarseVisibilityFrom (const Doubles& first, const Doubles& second,
                                         const Doubles& third) noexcept
    {
        const auto half = Doubles::all (0.5);
        return ((half * first + half * second) + half * third) / Doubles::all (3.0);
    }

    /** Two pixels' coarse visibility from their depths below the three horizons. */
    static DoublePair coarseVisibilityOf (const std::array<DoublePair, 3>& d, const CoarseErfc& erfc) noexcept
    {
        return coarseVisibilityFrom (erfc (coarseTermArgument (d[0])), erfc (coarseTermArgument (d[1])),
                                     erfc (coarseTermArgument (d[2])));
    }

    /** The exact visibility of a covered pixel of the rows scanned last. */
    double exact (size_t covered) const noexcept
    {
        const auto i = covered - firstPlace;
        jassert (i < depths[0].size());
        return visibilityOf ({ depths[0][i], depths[1][i], depths[2][i] });
    }
};

/** Light comes from above the image's top edge at three elevations; each column is scanned
    downwards, keeping for each elevation the height of the horizon the light has to clear. The
    columns are independent and are stepped two at a time where they can, each lane doing exactly
    the operations of a column's own step. */
class HorizonScan
{
public:
    explicit HorizonScan (int size)
        : drops{ 2.58 / size * 70.0 / 81.0, 2.58 / size * 7.0 / 9.0, 2.58 / size * 70.0 / 99.0 }
    {
        // A spare column, so that the last column too can be read as the first of a pair.
        for (auto& h : horizons)
            h.assign ((size_t) (size + 1), -10.0);
    }

    /** Starts a column's scan at a later row: the horizons the skipped rows of height 0 leave. */
    void startColumnAt (int column, int row) noexcept
    {
        if (row > 0)
            for (auto& h : horizons)
                h[(size_t) column] = 0.0;
    }

    /** Moves the horizons of numColumns (1 or 2) columns from column on past pixels of heights h
        (the first lane for one column); returns how far below each horizon the pixels lie. */
    template <int numColumns>
    std::array<DoublePair, 3> step (int column, DoublePair h) noexcept
    {
        std::array<DoublePair, 3> depths;
        for (size_t k = 0; k < 3; ++k)
        {
            auto* horizon = horizons[k].data() + column;
            const auto t = loadPair (horizon) - DoublePair::all (drops[k]);
            depths[k] = t - h;
            store<numColumns> (horizon, laterHorizon (h, t));
        }
        return depths;
    }

#if VAREVID_KNOB_AVX2
    /** step<2> for the columns from begin to end (a multiple of four), four at a time, each lane
        exactly as there, past pixels of heights h (by column); how far below horizon k each lies
        goes to depths[k], by column from firstDepth on. */
    VAREVID_KNOB_AVX2_FUNCTION void stepFours (int begin, int end, const double* h,
                                               double* const (&depths)[3], int firstDepth) noexcept
    {
        for (size_t k = 0; k < 3; ++k)
        {
            auto* horizon = horizons[k].data();
            auto* depth = depths[k];
            const auto drop = _mm256_set1_pd (drops[k]);
            for (int column = begin; column < end; column += 4)
            {
                const auto height = _mm256_loadu_pd (h + column);
                const auto t = _mm256_sub_pd (_mm256_loadu_pd (horizon + column), drop);
                _mm256_storeu_pd (depth + (column - firstDepth), _mm256_sub_pd (t, height));
                // maxpd (t, h), as laterHorizon takes it.
                _mm256_storeu_pd (horizon + column, _mm256_max_pd (t, height));
            }
        }
    }
#endif

    static DoublePair loadPair (const double* from) noexcept
    {
        return DoublePair::of (from[0], from[1]);
    }

    template <int numColumns>
    static void store (double* to, DoublePair value) noexcept
    {
#if VAREVID_KNOB_SSE2
        if constexpr (numColumns == 2)
            _mm_storeu_pd (to, value.lanes);
        else
            _mm_store_sd (to, value.lanes);
#else
        to[0] = value.first();
        if constexpr (numColumns == 2)
            to[1] = value.second();
#endif
    }

private:
    /** std::max (h, t) in each lane: on SSE2 maxpd (t, h), which like it gives h where neither is
        greater. */
    static DoublePair laterHorizon (DoublePair h, DoublePair t) noexcept
    {
#if VAREVID_KNOB_SSE2
        return { _mm_max_pd (t.lanes, h.lanes) };
#else
        return DoublePair::of (std::max (h.first(), t.first()), std::max (h.second(), t.second()));
#endif
    }

    std::array<double, 3> drops;
    std::array<std::vector<double>, 3> horizons;
};

/** Which instructions the shadow scan may use: the widest the processor has, or at most SSE2 (for
    tests, and tools that cannot follow AVX2). The values are the same to the bit either way. */
enum class ScanInstructions
{
    widest,
    upToSse2
};

/** The shadows of every covered pixel of some frames. Each frame's scan runs down each column
    in order; the frames' scans advance row by row together, where they read nearby heights. */
class ShadowScans
{
public:
    ShadowScans (const HeightMap& m, const ScreenGrid& g, const Rotation* r, int n, FrameShadows* s,
                 bool coarseToo, ScanInstructions instructions = ScanInstructions::widest)
        : map (m)
        , grid (g)
        , rotations (r)
        , count (n)
        , shadows (s)
        , withCoarse (coarseToo)
        , scans ((size_t) n, HorizonScan (g.size))
    {
#if VAREVID_KNOB_AVX2
        inFours = instructions == ScanInstructions::widest && avx2ShadingAvailable();
#else
        juce::ignoreUnused (instructions);
#endif
        columnX.assign (grid.centres.begin(), grid.centres.end());
        columnX.push_back (0.0); // the spare column
#if VAREVID_KNOB_AVX2
        scratch.resize (columnX.size());
#endif

        rowPlaces.push_back (0);
        for (const auto& [begin, end] : grid.coveredColumns)
            rowPlaces.push_back (rowPlaces.back() + (size_t) (end - begin));

        for (int i = 0; i < count; ++i)
        {
            shadows[i].coarse.resize (withCoarse ? (size_t) grid.numCovered : 0);
            for (int column = 0; column < grid.size; ++column)
                scans[(size_t) i].startColumnAt (column, grid.firstScanRow[(size_t) column]);
        }
    }

    /** Moves every frame's scan on to rowEnd; rows must be scanned in order. The depths of
        earlier rows are forgotten. */
    void scanRows (int rowBegin, int rowEnd)
    {
        const auto firstPlace = rowPlaces[(size_t) rowBegin];
        const auto numPlaces = rowPlaces[(size_t) rowEnd] - firstPlace;
        for (int i = 0; i < count; ++i)
        {
            shadows[i].firstPlace = firstPlace;
            for (auto& d : shadows[i].depths)
                if (d.size() < numPlaces)
                    d.resize (numPlaces);
        }

        for (int row = rowBegin; row < rowEnd; ++row)
            for (int i = 0; i < count; ++i)
                scanRow (i, row);
    }

private:
    /** One frame's scan of one row: what its columns share. */
    struct RowScan
    {
        HorizonScan& scan;
        FrameShadows& frame;
        std::pair<int, int> inside, covered;
        size_t firstPlace;
        DoublePair cosA, sinA, ySin, yCos;
    };

    void scanRow (int i, int row) noexcept
    {
        const auto rot = rotations[i];
        const auto y = DoublePair::all (-grid.centres[(size_t) row]);
        const auto cosA = DoublePair::all (rot.cosA), sinA = DoublePair::all (rot.sinA);
        const RowScan r{ scans[(size_t) i],
                         shadows[i],
                         grid.insideColumns[(size_t) row],
                         grid.coveredColumns[(size_t) row],
                         rowPlaces[(size_t) row],
                         cosA,
                         sinA,
                         y * sinA,
                         y * cosA };

        // Where the scan, the knob and the covered pixels overlap (most of the row), four or two
        // columns at a time; the few at the ends one by one.
        const auto [begin, end] = grid.scanColumns[(size_t) row];
        const auto pairsEnd = std::min ({ end, r.inside.second, r.covered.second });
        const auto pairsBegin = std::min (std::max ({ begin, r.inside.first, r.covered.first }), pairsEnd);

        int column = begin;
        for (; column < pairsBegin; ++column)
            scanColumns<1> (r, column);
#if VAREVID_KNOB_AVX2
        if (inFours)
            column = scanFours (r, column, pairsEnd);
#endif
        for (; column + 2 <= pairsEnd; column += 2)
            scanColumns<2> (r, column);
        for (; column < end; ++column)
            scanColumns<1> (r, column);
    }

    /** Steps a column, or a pair of columns inside the knob and covered, past their pixels. */
    template <int numColumns>
    void scanColumns (const RowScan& r, int column) noexcept
    {
        const auto contains = [column] (std::pair<int, int> run)
        { return numColumns == 2 || (column >= run.first && column < run.second); };

        // Rotation::u and v, and the map's height where the pixel centre is inside the knob. A single
        // column rides in both lanes.
        const auto x = HorizonScan::loadPair (&columnX[(size_t) column]);
        const auto xs = numColumns == 2 ? x : DoublePair::all (x.first());
        const auto h = contains (r.inside) ? map.sampleHeights (xs * r.cosA - r.ySin, xs * r.sinA + r.yCos)
                                           : DoublePair::all (0.0);

        const auto depths = r.scan.step<numColumns> (column, h);
        if (!contains (r.covered))
            return;

        const auto place = r.firstPlace + (size_t) (column - r.covered.first);
        for (size_t k = 0; k < 3; ++k)
            HorizonScan::store<numColumns> (&r.frame.depths[k][place - r.frame.firstPlace], depths[k]);
        if (withCoarse)
            HorizonScan::store<numColumns> (&r.frame.coarse[place],
                                            FrameShadows::coarseVisibilityOf (depths, erfc));
    }

#if VAREVID_KNOB_AVX2
    /** scanColumns<2> for four columns at a time, from begin on while four are left before end;
        returns the first column left. In passes over the columns, each leaving its results by
        column for the next: their map cells, their heights, their horizons and depths, where their
        coarse visibility's terms lie in the table, and the coarse visibility. Worked out in one go,
        a column's long chain of dependent steps, from its cells' indices through the loads to the
        table's, fills the processor's window on its own and the next columns wait; each pass's
        steps are short and independent, and many are under way at once. */
    VAREVID_KNOB_AVX2_LOOP int scanFours (const RowScan& r, int begin, int end) noexcept
    {
        const auto stop = begin + (end - begin) / 4 * 4;
        auto& s = scratch;

        const auto* const x = columnX.data();
        const auto cosA = _mm256_set1_pd (r.cosA.first()), sinA = _mm256_set1_pd (r.sinA.first());
        const auto ySin = _mm256_set1_pd (r.ySin.first()), yCos = _mm256_set1_pd (r.yCos.first());
        for (int column = begin; column < stop; column += 4)
        {
            const auto xs = _mm256_loadu_pd (x + column);
            const auto cells =
                HeightMap::HeightSampler::cellsAt (_mm256_sub_pd (_mm256_mul_pd (xs, cosA), ySin),
                                                   _mm256_add_pd (_mm256_mul_pd (xs, sinA), yCos));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (s.cells.data() + column), cells.indices);
            _mm256_storeu_pd (s.across.data() + column, cells.across);
            _mm256_storeu_pd (s.down.data() + column, cells.down);
        }

        const auto sample = map.heightSampler();
        for (int column = begin; column < stop; column += 4)
            _mm256_storeu_pd (s.heights.data() + column,
                              sample.heightsIn (s.cells.data() + column,
                                                _mm256_loadu_pd (s.across.data() + column),
                                                _mm256_loadu_pd (s.down.data() + column)));

        // The depths by column, from the row's first covered one on.
        const auto rowStart = r.firstPlace - r.frame.firstPlace;
        double* const depths[3] = { r.frame.depths[0].data() + rowStart, r.frame.depths[1].data() + rowStart,
                                    r.frame.depths[2].data() + rowStart };
        r.scan.stepFours (begin, stop, s.heights.data(), depths, r.covered.first);
        if (!withCoarse)
            return stop;

        const auto first = r.covered.first;
        for (size_t k = 0; k < 3; ++k)
        {
            for (int column = begin; column < stop; column += 4)
            {
                const auto positions =
                    CoarseErfc::positionsOf (FrameShadows::coarseTermArgument (
                                                 simd::avx2::Doubles::load (depths[k] + (column - first)))
                                                 .lanes);
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (s.steps[k].data() + column), positions.steps);
                _mm256_storeu_pd (s.fractions[k].data() + column, positions.fractions);
            }
        }

        auto* const coarse = r.frame.coarse.data() + r.firstPlace;
        const auto& e = erfc;
        for (int column = begin; column < stop; column += 4)
        {
            using Doubles = simd::avx2::Doubles;
            const Doubles elevation0{ e.valuesAt (s.steps[0].data() + column,
                                                  _mm256_loadu_pd (s.fractions[0].data() + column)) };
            const Doubles elevation1{ e.valuesAt (s.steps[1].data() + column,
                                                  _mm256_loadu_pd (s.fractions[1].data() + column)) };
            const Doubles elevation2{ e.valuesAt (s.steps[2].data() + column,
                                                  _mm256_loadu_pd (s.fractions[2].data() + column)) };
            _mm256_storeu_pd (coarse + (column - first),
                              FrameShadows::coarseVisibilityFrom (elevation0, elevation1, elevation2).lanes);
        }
        return stop;
    }
#endif

    const HeightMap& map;
    const ScreenGrid& grid;
    const Rotation* rotations;
    int count;
    FrameShadows* shadows;
    bool withCoarse;
    bool inFours = false; // AVX2
    const CoarseErfc& erfc = CoarseErfc::get();
    std::vector<HorizonScan> scans;
    std::vector<double> columnX; // the pixel centres' x, and a spare column
#if VAREVID_KNOB_AVX2
    /** What scanFours's passes over a row leave for the next, by column. */
    struct RowScratch
    {
        std::vector<uint32_t> cells;
        std::vector<double> across, down, heights;
        std::array<std::vector<uint32_t>, 3> steps;
        std::array<std::vector<double>, 3> fractions;

        void resize (size_t n)
        {
            cells.resize (n);
            for (auto* v : { &across, &down, &heights })
                v->resize (n);
            for (size_t k = 0; k < 3; ++k)
            {
                steps[k].resize (n);
                fractions[k].resize (n);
            }
        }
    };
    RowScratch scratch;
#endif
    std::vector<size_t> rowPlaces; // per row: the place of its first covered pixel
};
} // namespace varevid::knob::timeknob
