#pragma once

#include "controls/knobframes/KnobLighting.h"
#include "controls/knobframes/TimeKnobHeightMap.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// The time knob's screen: its pixels, and what about the samples inside the knob does not turn with
// it. Part of the time-knob renderer (TimeKnobRenderer.cpp), which alone includes it.
namespace varevid::knob::timeknob
{
constexpr double viewExtent = 1.29;

//==============================================================================
// Screen samples: everything about them that does not turn with the knob.

using lighting::fillLight;
using lighting::halfVector;
using lighting::keyLight;

/** The pointer line: a thin bright bar along +v in the knob's frame, from `from` to `to` knob radii
    and halfWidth either side of the axis, its ends endSoftness and its sides sideSoftness soft. It
    is lit by lightInShadow + lightPerVisibility vis, times brightness. */
namespace pointerLine
{
    constexpr double from = 0.785, to = 0.915, halfWidth = 0.011;
    constexpr double endSoftness = 0.009, sideSoftness = 0.0025;
    constexpr double lightInShadow = 0.42, lightPerVisibility = 0.58, brightness = 0.82;
} // namespace pointerLine

/** The dark groove that follows the lobes: at scalloped radius grooveRadius, grooveWidth wide and
    grooveDepth deep. */
constexpr double grooveRadius = 0.637, grooveWidth = 0.015, grooveDepth = 0.019;

/** The lit rim round the skirt: from rimStart out, brightest at rimRadius, rimWidth wide, and at
    most rimBrightness in full light. */
constexpr double rimStart = 0.975, rimRadius = 0.99, rimWidth = 0.0065, rimBrightness = 0.16;

/** Beyond this distance from its centre the lobe groove darkens by less than 1e-29, which leaves
    every brightness (at least 0.038) unchanged. */
constexpr double grooveReach = 0.12;

inline double grooveOf (double rs) noexcept
{
    return grooveDepth * gaussian (rs - grooveRadius, grooveWidth);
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

inline DomeLighting domeLightingAt (double x, double y) noexcept
{
    constexpr double slope = 2.0 * 0.014 / (0.6 * 0.97 * 0.6 * 0.97);
    const auto n = normalised ({ -slope * x, -slope * y, 1.0 });
    const auto highlight = clamp01 (dot (n, halfVector));
    using namespace lighting;
    return { fillWeight * clamp01 (dot (n, fillLight)) + ambient,
             fillWeight * clamp01 (dot ({ -n.x, n.y, n.z }, fillLight)) + ambient,
             diffuseWeight * clamp01 (dot (n, keyLight)) + specularWeight * pow40 (highlight), highlight };
}

/** std::allocator, except that growing a vector of plain numbers with resize leaves the new
    elements uninitialised. For arrays that several threads write in full right after: the first
    touch of their fresh pages, which costs more than writing them, is then spread over those
    threads too instead of made by one. */
template <typename T>
struct UninitialisedAllocator : std::allocator<T>
{
    template <typename U>
    struct rebind
    {
        using other = UninitialisedAllocator<U>;
    };

    UninitialisedAllocator() = default;

    template <typename U>
    UninitialisedAllocator (const UninitialisedAllocator<U>&) noexcept
    {
    }

    template <typename U>
    void construct (U*) noexcept
    {
        static_assert (std::is_trivially_default_constructible_v<U>);
    }

    template <typename U, typename... Args>
    void construct (U* p, Args&&... args)
    {
        std::construct_at (p, std::forward<Args> (args)...);
    }
};

/** An array that threads fill, every element of it, right after it is made. */
template <typename T>
using FilledInParallel = std::vector<T, UninitialisedAllocator<T>>;

/** The samples inside the knob, pixel after pixel, one array per quantity so that the frame
    loops run over them in step. */
struct KnobSamples
{
    FilledInParallel<double> x, y, r;
    FilledInParallel<double> groove;           // the groove darkening, where it does not depend on the lobes
    FilledInParallel<double> innerSheen;       // sheen and turning rings of the inner disc
    FilledInParallel<double> rimLight;         // lit rim, before the visibility
    FilledInParallel<double> grooveBound;      // above any darkening the turning groove can give here
    FilledInParallel<double> lobeCos, lobeSin; // cos and sin of 10 atan2 (x, y), where the groove turns
    FilledInParallel<uint8_t> grooveTurns;     // the groove follows the lobes here: worked out per frame
    FilledInParallel<float> fixedShade;        // sheen less the fixed groove, for the single-precision path
    FilledInParallel<float> rimShade;          // the lit rim's share per unit of visibility, likewise
    FilledInParallel<float> domeFill, domeFillMirrored, domeKey; // DomeLighting, within innerDomeReach
    FilledInParallel<float> domeHighlight;

    size_t size() const noexcept { return x.size(); }

    /** Makes room for count samples, whose places the caller then fills. */
    void resize (size_t count)
    {
        for (auto* v : { &x, &y, &r })
            v->resize (count);
    }

    void put (size_t k, double sx, double sy, double sr) noexcept
    {
        x[k] = sx;
        y[k] = sy;
        r[k] = sr;
    }

    /** Works out everything else about the samples added, spread over threads: each sample
        costs a few transcendental functions. */
    void describe (int numThreads)
    {
        // Left uninitialised: describe (k) writes every array at every k.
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
            grooveHere = std::abs (rs - grooveRadius) < grooveReach ? grooveOf (rs) : 0.0;
            if (rs < 0.6)
                sheen =
                    0.009 + 0.021 * gaussian (sy - 0.2, 0.46) + 0.008 * sy + 0.0008 * std::sin (880.0 * sr);
        }
        else
        {
            turns = sr / 0.97 - grooveRadius < grooveReach;

            // The lobes only ever widen the scalloped radius beyond r / 0.97, further from the groove.
            bound = sr / 0.97 > grooveRadius ? 2.0 * grooveOf (sr / 0.97)
                                             : std::numeric_limits<double>::infinity();

            // Turned by a frame angle theta the lobe angle is atan2 (x, y) - theta, whose tenfold
            // cosine the frames get from these by the angle-difference identity.
            if (turns)
            {
                const auto phi = 10.0 * std::atan2 (sx, sy);
                c = std::cos (phi);
                s = std::sin (phi);
            }
        }

        if (sr > rimStart)
            rim = square (square (clamp01 (sy / std::max (sr, 0.001)))) * gaussian (sr - rimRadius, rimWidth);

        groove[k] = grooveHere;
        innerSheen[k] = sheen;
        rimLight[k] = rim;
        grooveBound[k] = bound;
        lobeCos[k] = c;
        lobeSin[k] = s;
        grooveTurns[k] = turns ? 1 : 0;
        fixedShade[k] = (float) (sheen - grooveHere);
        rimShade[k] = (float) (rim * rimBrightness);

        const auto dome = sr <= innerDomeReach ? domeLightingAt (sx, sy) : DomeLighting{};
        domeFill[k] = (float) dome.fill;
        domeFillMirrored[k] = (float) dome.fillMirrored;
        domeKey[k] = (float) dome.key;
        domeHighlight[k] = (float) dome.highlight;
    }
};

/** Two covered pixels of a block that are shaded side by side, both on the plain dome or both not
    (one left over is paired with itself): what about them stays the same in every frame. */
struct PixelPair
{
    uint32_t first[2];          // where each pixel's samples start
    int32_t covered[2];         // its place among the covered pixels, where its visibility lies
    uint16_t row[2], column[2]; // where it goes in the frame
    uint8_t count[2];           // its samples inside the knob, 1..4
    uint8_t turningGroove[2];   // the groove following the lobes may show in it
    bool nearPointer;           // a sample of either pixel lies as far out as the pointer line
    float domeBound[2];         // on the plain dome: the bound of its single-precision values, which
                                // the renderer works out where it shades in AVX2

    bool onePixel() const noexcept { return first[0] == first[1]; }
};

/** A block's pixel pairs among ScreenGrid::pixelPairs: those on the plain dome, then the others. */
struct BlockPairs
{
    uint32_t begin, ringBegin, end;
};

/** Pixel centres (for the shadow scan) and the samples inside the knob, four places per pixel. */
struct ScreenGrid
{
    /** The side of the square blocks a frame is shaded in (the last in a row or column may be
        cut short). */
    static constexpr int blockSide = 8;

    int size = 0;
    std::vector<int> firstScanRow, endScanRow;       // per column: the rows the shadow scan must visit
    std::vector<std::pair<int, int>> scanColumns;    // per row: the columns whose scan visits it
    std::vector<std::pair<int, int>> insideColumns;  // per row: the columns with centreInside
    std::vector<std::pair<int, int>> coveredColumns; // per row: the columns with coverage
    std::vector<double> centres;                     // x of column i, and -y of row i
    std::vector<uint8_t> centreInside;               // per pixel
    std::vector<uint8_t> coverage;                   // per pixel: samples inside the knob, 0..4
    std::vector<uint32_t> firstSample;               // per pixel: where its inside samples start
    std::vector<int32_t> coveredIndex;               // per pixel: its place among the covered pixels, or -1
    std::vector<uint8_t> turningGroove;              // per pixel: the groove following the lobes may show
    std::vector<uint8_t> onInnerDome;                // per pixel: all its samples within innerDomeReach
    int numCovered = 0;
    KnobSamples samples;
    std::vector<PixelPair> pixelPairs;  // block after block, see pairUpBlocks
    std::vector<BlockPairs> blockPairs; // per block, row after row of blocks

    size_t pixelIndex (int row, int column) const noexcept
    {
        return (size_t) row * (size_t) size + (size_t) column;
    }

    int blocksPerSide() const noexcept { return (size + blockSide - 1) / blockSide; }

    /** The block at the given block row and column, clipped to the frame. */
    juce::Rectangle<int> block (int blockRow, int blockColumn) const noexcept
    {
        return juce::Rectangle<int> (blockColumn * blockSide, blockRow * blockSide, blockSide, blockSide)
            .getIntersection ({ size, size });
    }

    const BlockPairs& pairsOfBlock (int blockRow, int blockColumn) const noexcept
    {
        return blockPairs[(size_t) (blockRow * blocksPerSide() + blockColumn)];
    }
};

/** Pairs up each block's covered pixels, the dome's and the others apart, in the order the block's
    rows and columns come: every frame shades the same pairs, so they are found once. */
inline void pairUpBlocks (ScreenGrid& grid)
{
    // The pointer line lies between 0.785 and 0.915 along the turned v axis and within 0.011 of
    // it (pointerLine): at radii between 0.785 and hypot (0.915, 0.011) = 0.91507, which turning keeps to
    // within a few units in the last place.
    const auto nearPointer = [&grid] (size_t index)
    {
        const auto first = (size_t) grid.firstSample[index];
        for (auto k = first; k < first + grid.coverage[index]; ++k)
            if (grid.samples.r[k] > pointerLine::from - 1.0e-9 && grid.samples.r[k] < 0.9151)
                return true;
        return false;
    };
    const auto addPair = [&grid, &nearPointer] (const juce::Point<int> (&pixels)[2])
    {
        PixelPair pair{};
        for (size_t i = 0; i < 2; ++i)
        {
            const auto index = grid.pixelIndex (pixels[i].y, pixels[i].x);
            pair.first[i] = grid.firstSample[index];
            pair.covered[i] = grid.coveredIndex[index];
            pair.row[i] = (uint16_t) pixels[i].y;
            pair.column[i] = (uint16_t) pixels[i].x;
            pair.count[i] = grid.coverage[index];
            pair.turningGroove[i] = grid.turningGroove[index];
            pair.nearPointer = pair.nearPointer || nearPointer (index);
        }
        grid.pixelPairs.push_back (pair);
    };

    for (int blockRow = 0; blockRow < grid.blocksPerSide(); ++blockRow)
    {
        for (int blockColumn = 0; blockColumn < grid.blocksPerSide(); ++blockColumn)
        {
            const auto block = grid.block (blockRow, blockColumn);
            BlockPairs pairs{};
            pairs.begin = (uint32_t) grid.pixelPairs.size();
            for (const auto dome : { true, false })
            {
                if (!dome)
                    pairs.ringBegin = (uint32_t) grid.pixelPairs.size();

                std::optional<juce::Point<int>> waiting;
                for (int row = block.getY(); row < block.getBottom(); ++row)
                {
                    for (int column = block.getX(); column < block.getRight(); ++column)
                    {
                        const auto index = grid.pixelIndex (row, column);
                        if (grid.coverage[index] == 0 || (grid.onInnerDome[index] != 0) != dome)
                            continue;
                        const juce::Point<int> pixel (column, row);
                        if (!waiting)
                        {
                            waiting = pixel;
                            continue;
                        }
                        addPair ({ *waiting, pixel });
                        waiting.reset();
                    }
                }
                if (waiting)
                    addPair ({ *waiting, *waiting });
            }
            pairs.end = (uint32_t) grid.pixelPairs.size();
            grid.blockPairs.push_back (pairs);
        }
    }
}

inline ScreenGrid makeScreenGrid (int size, int numThreads)
{
    ScreenGrid grid;
    grid.size = size;

    // Pixel centres at ((i + 0.5) 2 / N - 1) and samples at quarter offsets, written so that
    // mirrored positions give exactly opposite coordinates.
    for (int i = 0; i < size; ++i)
        grid.centres.push_back ((2.0 * i + 1.0 - size) / size * viewExtent);

    const auto quarter = [size] (int i, int offset)
    { return (4.0 * i + offset - 2.0 * size) / (2.0 * size) * viewExtent; };

    // Which samples of each pixel lie inside the knob, and where each row's samples and covered
    // pixels start; then the samples, in the same order, row by row spread over threads.
    const auto numPixels = (size_t) size * (size_t) size;
    grid.centreInside.resize (numPixels);
    grid.coverage.resize (numPixels);
    grid.firstSample.resize (numPixels);
    grid.coveredIndex.resize (numPixels);
    std::vector<uint8_t> insideSamples (numPixels); // bit n for sample n
    std::vector<size_t> rowSamples ((size_t) size + 1), rowCovered ((size_t) size + 1);

    const auto sampleAt = [&] (int row, int column, int n)
    {
        const auto x = quarter (column, n % 2 == 0 ? 1 : 3);
        const auto y = -quarter (row, n < 2 ? 1 : 3);
        return std::array{ x, y, std::sqrt (x * x + y * y) };
    };

    parallelFor (size, numThreads,
                 [&] (int row, int)
                 {
                     size_t numSamples = 0, numCovered = 0;
                     for (int column = 0; column < size; ++column)
                     {
                         const auto index = grid.pixelIndex (row, column);
                         const auto cx = grid.centres[(size_t) column], cy = -grid.centres[(size_t) row];
                         grid.centreInside[index] = std::sqrt (cx * cx + cy * cy) <= 1.0 ? 1 : 0;

                         uint8_t inside = 0, bits = 0;
                         for (int n = 0; n < 4; ++n)
                         {
                             if (sampleAt (row, column, n)[2] <= 1.0)
                             {
                                 bits = (uint8_t) (bits | (1 << n));
                                 ++inside;
                             }
                         }
                         insideSamples[index] = bits;
                         grid.coverage[index] = inside;
                         numSamples += inside;
                         numCovered += inside > 0 ? 1 : 0;
                     }
                     rowSamples[(size_t) row + 1] = numSamples;
                     rowCovered[(size_t) row + 1] = numCovered;
                 });

    for (size_t row = 0; row < (size_t) size; ++row)
    {
        rowSamples[row + 1] += rowSamples[row];
        rowCovered[row + 1] += rowCovered[row];
    }
    grid.numCovered = (int) rowCovered.back();

    // Three more samples, never counted in a pixel, so that four samples can be read from the
    // first of any pixel.
    const auto numSamples = rowSamples.back();
    grid.samples.resize (numSamples + 3);
    for (size_t k = numSamples; k < numSamples + 3; ++k)
        grid.samples.put (k, 0.0, 0.0, 0.0);

    parallelFor (size, numThreads,
                 [&] (int row, int)
                 {
                     auto k = rowSamples[(size_t) row];
                     auto place = (int32_t) rowCovered[(size_t) row];
                     for (int column = 0; column < size; ++column)
                     {
                         const auto index = grid.pixelIndex (row, column);
                         grid.firstSample[index] = (uint32_t) k;
                         for (int n = 0; n < 4; ++n)
                         {
                             if ((insideSamples[index] >> n & 1) != 0)
                             {
                                 const auto [x, y, r] = sampleAt (row, column, n);
                                 grid.samples.put (k++, x, y, r);
                             }
                         }
                         grid.coveredIndex[index] = grid.coverage[index] > 0 ? place++ : -1;
                     }
                 });

    grid.samples.describe (numThreads);
    const auto& samples = grid.samples;
    grid.turningGroove.reserve (numPixels);
    grid.onInnerDome.reserve (numPixels);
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
    pairUpBlocks (grid);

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

    // The knob is round, so in a row the columns a scan visits lie side by side, and so do those
    // inside the knob and those covered; covered pixels are numbered row by row, so a row's are
    // numbered in order.
    const auto runOf = [size] (auto&& belongs)
    {
        int begin = size, end = 0;
        for (int column = 0; column < size; ++column)
        {
            if (belongs (column))
            {
                jassert (end == 0 || end == column);
                begin = std::min (begin, column);
                end = column + 1;
            }
        }
        return std::pair{ std::min (begin, end), end };
    };

    for (int row = 0; row < size; ++row)
    {
        grid.scanColumns.push_back (runOf (
            [&] (int column)
            { return row >= grid.firstScanRow[(size_t) column] && row < grid.endScanRow[(size_t) column]; }));
        grid.insideColumns.push_back (
            runOf ([&] (int column) { return grid.centreInside[grid.pixelIndex (row, column)] != 0; }));
        grid.coveredColumns.push_back (
            runOf ([&] (int column) { return grid.coverage[grid.pixelIndex (row, column)] != 0; }));
    }

    return grid;
}
} // namespace varevid::knob::timeknob
