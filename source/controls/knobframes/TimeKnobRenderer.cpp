#include "controls/knobframes/TimeKnobRenderer.h"

#include "controls/knobframes/TimeKnobSinglePrecisionAvx2.h"

#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

namespace varevid::knob
{
namespace
{
    using namespace timeknob;

#if VAREVID_KNOB_SSE2
    /** Writes a pixel on the knob's edge whose opaque bytes single precision decided; out of line,
        as the edge has few pixels. */
    VAREVID_KNOB_OUT_OF_LINE void putPartlyCovered (juce::PixelARGB& pixel, uint32_t bytes,
                                                    int covered) noexcept
    {
        pixel.set (partlyCovered (bytes, covered));
    }

    /** Writes a pixel whose opaque bytes single precision decided. */
    inline void putOpaque (juce::PixelARGB& pixel, uint32_t bytes, int covered) noexcept
    {
        if (covered == 4)
            std::memcpy (static_cast<void*> (&pixel), &bytes, sizeof (bytes));
        else
            putPartlyCovered (pixel, bytes, covered);
    }
#endif

    /** Where a block's pixels go: a frame turned by theta and, where given, the frame turned by
        -theta, which gets the mirror image of each pixel at the mirrored column. */
    struct BlockTarget
    {
        juce::Image::BitmapData& bitmap;
        juce::Image::BitmapData* mirrored;
        const HeightMap& map;
        const ScreenGrid& grid;
        const FrameTurn& turn;
        const FrameShadows& shadows;

        juce::PixelARGB* line (int row) const noexcept
        {
            return reinterpret_cast<juce::PixelARGB*> (bitmap.getLinePointer (row));
        }

        juce::PixelARGB* mirroredLine (int row) const noexcept
        {
            return mirrored != nullptr ? reinterpret_cast<juce::PixelARGB*> (mirrored->getLinePointer (row))
                                       : nullptr;
        }

        /** Shades a pixel and its mirror image in double precision. */
        void shadeExactly (int row, int column, size_t index) const noexcept
        {
            const int covered = grid.coverage[index];
            const auto sums = sumOfSampleValues (map, grid.samples, grid.firstSample[index], covered, turn,
                                                 shadows.exact ((size_t) grid.coveredIndex[index]));
            line (row)[column].set (pixelOf (sums.turned, covered));
            if (auto* other = mirroredLine (row))
                other[grid.size - 1 - column].set (pixelOf (sums.mirrored, covered));
        }
    };

#if VAREVID_KNOB_AVX2
    /** shadeExactly for a pixel the AVX2 shading left undecided: rare, and kept out of the AVX2
        loops, so that the double-precision shading stays plain x86-64 code. */
    VAREVID_KNOB_OUT_OF_LINE void shadeAgainExactly (const BlockTarget& target, int row, int column) noexcept
    {
        target.shadeExactly (row, column, target.grid.pixelIndex (row, column));
    }

    /** Where a run of pairs' pixels go, as plain pointers (see PairShadingInputs): the frame's
        lines and those of its mirror image, or null. */
    struct PairPixels
    {
        const BlockTarget& target;
        uint8_t *turned, *mirrored;
        size_t lineStride;
        int lastColumn;

        static PairPixels of (const BlockTarget& target) noexcept
        {
            const auto* other = target.mirrored;
            jassert (other == nullptr || other->lineStride == target.bitmap.lineStride);
            return { target, target.bitmap.data, other != nullptr ? other->data : nullptr,
                     (size_t) target.bitmap.lineStride, target.grid.size - 1 };
        }

        juce::PixelARGB& at (uint8_t* data, int row, int column) const noexcept
        {
            return reinterpret_cast<juce::PixelARGB*> (data + (size_t) row * lineStride)[column];
        }
    };

    /** Writes a pixel of a pair and its mirror image where their bytes are certain, and shades them
        again exactly where not. */
    VAREVID_KNOB_AVX2_FUNCTION forcedinline void put (const PairPixels& pixels, const PixelPair& pair, int i,
                                                      bool certain, uint32_t turned,
                                                      uint32_t mirrored) noexcept
    {
        const int row = pair.row[i], column = pair.column[i];
        if (!certain)
            return shadeAgainExactly (pixels.target, row, column);

        putOpaque (pixels.at (pixels.turned, row, column), turned, pair.count[i]);
        if (pixels.mirrored != nullptr)
            putOpaque (pixels.at (pixels.mirrored, row, pixels.lastColumn - column), mirrored, pair.count[i]);
    }

    /** Writes both pixels of a pair where their bytes are certain (in the frame and, where there is
        one, in its mirror image), and shades them again exactly where not. */
    VAREVID_KNOB_AVX2_FUNCTION forcedinline void put (const PairPixels& pixels, const PixelPair& pair,
                                                      const SinglePrecisionPair& single) noexcept
    {
        const auto bytes = certainBytes (single);
        const auto wanted = pixels.mirrored != nullptr ? 0xff : 0x0f;
        put (pixels, pair, 0, single.shaded[0] && (bytes.clear[0] & wanted) == wanted, bytes.turned[0],
             bytes.mirrored[0]);
        if (!pair.onePixel())
            put (pixels, pair, 1, single.shaded[1] && (bytes.clear[1] & wanted) == wanted, bytes.turned[1],
                 bytes.mirrored[1]);
    }

    // Enough for the pairs off the plain dome of a block.
    constexpr int maxPairs = ScreenGrid::blockSide * ScreenGrid::blockSide / 2;

    /** Shades pairs off the plain dome in three rounds: all are located, then all their normals
        read, then all lit. The map reads of a pair then wait on nothing, and those of many pairs are
        under way at once. */
    VAREVID_KNOB_AVX2_LOOP void shadeRingPairs (const BlockTarget& target, const PixelPair* pairs,
                                                int numPairs) noexcept
    {
        jassert (numPairs <= maxPairs);
        const auto in = pairShadingInputs (target.grid.samples, target.turn, target.shadows.coarse.data());
        const auto pixels = PairPixels::of (target);
        LocatedPair located[maxPairs];
        NormalLanes<Floats8> normals[maxPairs];
        for (int k = 0; k < numPairs; ++k)
            located[k] = locatePixelPair (target.map, in, pairs[k]);
        for (int k = 0; k < numPairs; ++k)
            normals[k] = mapNormals (target.map, located[k]);
        for (int k = 0; k < numPairs; ++k)
            put (pixels, pairs[k], shadeMappedPair (in, pairs[k], located[k], normals[k]));
    }

    /** Whether frames are shaded in AVX2 pairs: one decision, as the pairs' dome bounds are worked
        out where it is taken and read where they are shaded. */
    bool shadesInPairs (TimeKnobShading shading)
    {
        return shading == TimeKnobShading::fast && avx2ShadingAvailable();
    }

    VAREVID_KNOB_AVX2_LOOP void boundDomePairs (ScreenGrid& grid) noexcept
    {
        for (const auto& block : grid.blockPairs)
            for (auto k = block.begin; k < block.ringBegin; ++k)
                boundDomePair (grid.samples, grid.pixelPairs[k]);
    }

    /** The pixels of a block shaded two at a time on AVX2, in the pairs the screen grid made of them:
        those on the plain dome one after the other, the others together. */
    VAREVID_KNOB_AVX2_LOOP void shadeBlockInPairs (const BlockTarget& target, const BlockPairs& block)
    {
        const auto& grid = target.grid;
        const auto* pairs = grid.pixelPairs.data();
        const auto in = pairShadingInputs (grid.samples, target.turn, target.shadows.coarse.data());
        const auto pixels = PairPixels::of (target);
        for (auto k = block.begin; k < block.ringBegin; ++k)
            put (pixels, pairs[k], shadeDomePixelPair (in, pairs[k]));
        for (auto k = block.ringBegin; k < block.end; k += maxPairs)
            shadeRingPairs (target, pairs + k, std::min (maxPairs, (int) (block.end - k)));
    }
#endif

    /** Shades a block of a frame turned by theta and, where mirrored is given, the mirrored block
        of the frame turned by -theta. */
    void shadeBlock (juce::Image::BitmapData& bitmap, juce::Image::BitmapData* mirrored, const HeightMap& map,
                     const ScreenGrid& grid, const FrameTurn& turn, const FrameShadows& shadows,
                     juce::Rectangle<int> block, [[maybe_unused]] const BlockPairs& pairs,
                     [[maybe_unused]] TimeKnobShading shading)
    {
        const BlockTarget target{ bitmap, mirrored, map, grid, turn, shadows };
#if VAREVID_KNOB_AVX2
        if (shadesInPairs (shading))
            return shadeBlockInPairs (target, pairs);
#endif
        [[maybe_unused]] const auto singleFirst =
            VAREVID_KNOB_SSE2 && shading != TimeKnobShading::doublePrecision;

        for (int row = block.getY(); row < block.getBottom(); ++row)
        {
#if VAREVID_KNOB_SSE2
            auto* line = target.line (row);
            auto* mirroredLine = target.mirroredLine (row);
#endif
            for (int column = block.getX(); column < block.getRight(); ++column)
            {
                const auto index = grid.pixelIndex (row, column);
                const int covered = grid.coverage[index];
                if (covered == 0)
                    continue;

#if VAREVID_KNOB_SSE2
                const auto first = grid.firstSample[index];
                const auto vis = singleFirst ? shadows.coarse[(size_t) grid.coveredIndex[index]] : 0.0;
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
                    putOpaque (line[column], turnedPixel, covered);
                    if (mirroredLine != nullptr)
                        putOpaque (mirroredLine[grid.size - 1 - column], mirroredPixel, covered);
                    continue;
                }
#endif
                target.shadeExactly (row, column, index);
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

    /** Makes a frame's pixels outside the knob transparent in some rows: on either side of each
        row's covered columns (mirrored for the mirror image). */
    void clearUncovered (juce::Image::BitmapData& bitmap, const ScreenGrid& grid, int rowBegin, int rowEnd,
                         bool mirrored)
    {
        for (int row = rowBegin; row < rowEnd; ++row)
        {
            auto [begin, end] = grid.coveredColumns[(size_t) row];
            if (mirrored)
                std::tie (begin, end) = std::pair{ grid.size - end, grid.size - begin };

            auto* line = bitmap.getLinePointer (row);
            const auto pixel = (size_t) bitmap.pixelStride;
            std::memset (line, 0, (size_t) begin * pixel);
            std::memset (line + (size_t) end * pixel, 0, (size_t) (grid.size - end) * pixel);
        }
    }

    /** Frames a few degrees apart turn a screen block to nearly the same part of the map, so a group
        of neighbouring frame pairs is shaded block by block, each block for every pair of the group
        while its part of the map is in cache. Eight pairs (twelve degrees) run faster than four: more
        frames read each part of the map while it is there, for about 2 MB of visibility per thread. */
    struct FrameGroup
    {
        static constexpr int size = 8;
        std::array<FrameShadows, size> shadows;

        void render (juce::Image* frames, int firstPair, int count, const HeightMap& map,
                     const ScreenGrid& grid, TimeKnobShading shading)
        {
            std::array<FrameTurn, size> turns{};
            std::array<Rotation, size> rotations{};
            std::vector<std::unique_ptr<juce::Image::BitmapData>> bitmaps, mirroredBitmaps;

            // Not cleared when made: the shading writes every covered pixel and clearUncovered the
            // rest, strip by strip, so that each line is written once, while in cache.
            const auto makeBitmap = [&grid] (juce::Image& frame)
            {
                frame =
                    juce::Image (juce::Image::ARGB, grid.size, grid.size, false, juce::SoftwareImageType());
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
            // still in cache; the scan keeps what the exact visibility needs only for that strip.
            ShadowScans scans (map, grid, rotations.data(), count, shadows.data(),
                               VAREVID_KNOB_SSE2 && shading != TimeKnobShading::doublePrecision,
                               shading == TimeKnobShading::fastWithoutAvx2 ? ScanInstructions::upToSse2
                                                                           : ScanInstructions::widest);
            for (int blockRow = 0; blockRow < grid.blocksPerSide(); ++blockRow)
            {
                const auto top = blockRow * ScreenGrid::blockSide;
                const auto bottom = std::min (top + ScreenGrid::blockSide, grid.size);
                scans.scanRows (top, bottom);
                for (int i = 0; i < count; ++i)
                {
                    clearUncovered (*bitmaps[(size_t) i], grid, top, bottom, false);
                    if (mirroredBitmaps[(size_t) i] != nullptr)
                        clearUncovered (*mirroredBitmaps[(size_t) i], grid, top, bottom, true);
                }

                for (int blockColumn = 0; blockColumn < grid.blocksPerSide(); ++blockColumn)
                    for (int i = 0; i < count; ++i)
                        shadeBlock (*bitmaps[(size_t) i], mirroredBitmaps[(size_t) i].get(), map, grid,
                                    turns[(size_t) i], shadows[(size_t) i],
                                    grid.block (blockRow, blockColumn),
                                    grid.pairsOfBlock (blockRow, blockColumn), shading);
            }
        }
    };

    /** The screen grid, and the bounds of its pairs on the plain dome where the AVX2 shading will
        take them. */
    ScreenGrid screenGridFor (int size, int numThreads, TimeKnobShading shading)
    {
        auto grid = makeScreenGrid (size, numThreads);
#if VAREVID_KNOB_AVX2
        if (shadesInPairs (shading))
            boundDomePairs (grid);
#else
        juce::ignoreUnused (shading);
#endif
        return grid;
    }

    /** The frame pairs split into groups, taken in order by whichever thread is free: full groups
        while many pairs are left, then smaller and smaller ones, so that the threads run out of work
        at nearly the same time instead of one waiting for another's last full group. */
    std::vector<std::pair<int, int>> frameGroupsFor (int numThreads)
    {
        std::vector<std::pair<int, int>> groups;
        for (int first = 0; first < numFramePairs;)
        {
            const auto left = numFramePairs - first;
            const auto count =
                numThreads > 1 ? std::clamp (left / (2 * numThreads), 1, FrameGroup::size) : FrameGroup::size;
            groups.emplace_back (first, std::min (count, left));
            first += count;
        }
        return groups;
    }
} // namespace

int timeKnobFrameSize (int requestedSize) noexcept
{
    return juce::jlimit (64, 384, requestedSize);
}

FrameBank renderTimeKnobBank (int requestedSize, int numThreads, TimeKnobShading shading)
{
    const auto size = timeKnobFrameSize (requestedSize);
    const HeightMap map (numThreads);
    const auto grid = screenGridFor (size, numThreads, shading);

    // Each frame's image is made by the thread that renders it.
    FrameBank bank;
    bank.frames.resize (FrameBank::numFrames);

    const auto groups = frameGroupsFor (numThreads);
    std::vector<FrameGroup> scratch ((size_t) std::max (numThreads, 1));

    parallelFor ((int) groups.size(), numThreads,
                 [&] (int group, int worker)
                 {
                     const auto [first, count] = groups[(size_t) group];
                     scratch[(size_t) worker].render (bank.frames.data(), first, count, map, grid, shading);
                 });

    return bank;
}
} // namespace varevid::knob
