#include "controls/TimeKnobRenderer.h"

#include "controls/TimeKnobSinglePrecisionAvx2.h"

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
    /** Writes a pixel whose opaque bytes single precision decided. */
    inline void putOpaque (juce::PixelARGB& pixel, uint32_t bytes, int covered) noexcept
    {
        if (covered == 4)
            std::memcpy (static_cast<void*> (&pixel), &bytes, sizeof (bytes));
        else
            pixel.set (partlyCovered (bytes, covered));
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

#if VAREVID_KNOB_SSE2
        /** Writes a pixel and its mirror image whose opaque bytes single precision decided. */
        void putCertain (int row, int column, size_t index, uint32_t turnedBytes,
                         uint32_t mirroredBytes) const noexcept
        {
            const int covered = grid.coverage[index];
            putOpaque (line (row)[column], turnedBytes, covered);
            if (auto* other = mirroredLine (row))
                putOpaque (other[grid.size - 1 - column], mirroredBytes, covered);
        }
#endif
    };

#if VAREVID_KNOB_AVX2
    /** The pixels of a block shaded two at a time on AVX2: each pixel waits for the next of its
        kind (on the plain dome or not), and one left over at the end is shaded with itself. Pairs
        on the plain dome are shaded at once; the others are gathered and shaded together at the
        end, in rounds (see shadeMappedPair). */
    class PairedShading
    {
    public:
        explicit PairedShading (const BlockTarget& t) noexcept
            : target (t)
        {
        }

        VAREVID_KNOB_AVX2_FUNCTION void add (int row, int column, size_t index) noexcept
        {
            const auto dome = target.grid.onInnerDome[index] != 0;
            auto& waiting = waitingOfKind[dome ? 1 : 0];
            const Pixel pixel{ row, column, index };
            if (waiting.row < 0)
            {
                waiting = pixel;
                return;
            }
            pairUp (waiting, pixel, dome);
            waiting.row = -1;
        }

        VAREVID_KNOB_AVX2_FUNCTION void finish() noexcept
        {
            for (int kind = 0; kind < 2; ++kind)
                if (const auto& waiting = waitingOfKind[kind]; waiting.row >= 0)
                    pairUp (waiting, waiting, kind == 1);
            shadeGathered();
        }

    private:
        struct Pixel
        {
            int row = -1, column = 0;
            size_t index = 0;
        };

        struct Pair
        {
            Pixel pixels[2];
            PixelPair pair;
        };

        // Enough for the pairs of an 8 x 8 block; a larger block is shaded in parts.
        static constexpr int maxPairs = 32;

        const BlockTarget& target;
        Pixel waitingOfKind[2];
        Pair pairs[maxPairs];
        int numPairs = 0;

        VAREVID_KNOB_AVX2_FUNCTION void pairUp (const Pixel& a, const Pixel& b, bool dome) noexcept
        {
            // Made where it is kept: copied once filled in, a pair would be read back in wider
            // pieces than its fields were written in, which stalls.
            if (dome)
            {
                Pair pair;
                describe (pair, a, b);
                put (pair, shadeDomePixelPair (target.grid.samples, pair.pair, target.turn));
                return;
            }
            if (numPairs == maxPairs)
                shadeGathered();
            describe (pairs[numPairs++], a, b);
        }

        void describe (Pair& pair, const Pixel& a, const Pixel& b) const noexcept
        {
            const auto& grid = target.grid;
            pair.pixels[0] = a;
            pair.pixels[1] = b;
            for (size_t i = 0; i < 2; ++i)
            {
                const auto index = pair.pixels[i].index;
                pair.pair.first[i] = grid.firstSample[index];
                pair.pair.count[i] = grid.coverage[index];
                pair.pair.vis[i] = target.shadows.coarse[(size_t) grid.coveredIndex[index]];
                pair.pair.turningGroove[i] = grid.turningGroove[index] != 0;
            }
        }

        VAREVID_KNOB_AVX2_FUNCTION void shadeGathered() noexcept
        {
            const auto& samples = target.grid.samples;
            LocatedPair located[maxPairs];
            NormalLanes8 normals[maxPairs];
            for (int k = 0; k < numPairs; ++k)
                located[k] = locatePixelPair (target.map, samples, pairs[k].pair, target.turn);
            for (int k = 0; k < numPairs; ++k)
                normals[k] = mapNormals (target.map, located[k]);
            for (int k = 0; k < numPairs; ++k)
                put (pairs[k], shadeMappedPair (samples, pairs[k].pair, target.turn, located[k], normals[k]));
            numPairs = 0;
        }

        VAREVID_KNOB_AVX2_FUNCTION void put (const Pair& pair,
                                             const SinglePrecisionPair& single) const noexcept
        {
            const auto bytes = certainBytes (single);
            const auto wanted = target.mirrored != nullptr ? 3 : 1;
            const auto [a, b] = pair.pixels;

            for (int i = 0; i < (a.index == b.index ? 1 : 2); ++i)
            {
                const auto [row, column, index] = pair.pixels[i];
                if (!single.shaded[i] || ((bytes.certain >> (2 * i)) & wanted) != wanted)
                {
                    target.shadeExactly (row, column, index);
                    continue;
                }
                target.putCertain (row, column, index, bytes.turned[i], bytes.mirrored[i]);
            }
        }
    };

    VAREVID_KNOB_AVX2_FUNCTION void shadeBlockInPairs (const BlockTarget& target, juce::Rectangle<int> block)
    {
        PairedShading pairs (target);
        for (int row = block.getY(); row < block.getBottom(); ++row)
            for (int column = block.getX(); column < block.getRight(); ++column)
                if (const auto index = target.grid.pixelIndex (row, column); target.grid.coverage[index] != 0)
                    pairs.add (row, column, index);
        pairs.finish();
    }
#endif

    /** Shades a block of a frame turned by theta and, where mirrored is given, the mirrored block
        of the frame turned by -theta. */
    void shadeBlock (juce::Image::BitmapData& bitmap, juce::Image::BitmapData* mirrored, const HeightMap& map,
                     const ScreenGrid& grid, const FrameTurn& turn, const FrameShadows& shadows,
                     juce::Rectangle<int> block, [[maybe_unused]] TimeKnobShading shading)
    {
        const BlockTarget target{ bitmap, mirrored, map, grid, turn, shadows };
#if VAREVID_KNOB_AVX2
        if (shading == TimeKnobShading::fast && avx2ShadingAvailable())
            return shadeBlockInPairs (target, block);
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
            constexpr int block = 8;
            for (int top = 0; top < grid.size; top += block)
            {
                const auto bottom = std::min (top + block, grid.size);
                scans.scanRows (top, bottom);
                for (int i = 0; i < count; ++i)
                {
                    clearUncovered (*bitmaps[(size_t) i], grid, top, bottom, false);
                    if (mirroredBitmaps[(size_t) i] != nullptr)
                        clearUncovered (*mirroredBitmaps[(size_t) i], grid, top, bottom, true);
                }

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
    const auto grid = makeScreenGrid (size, numThreads);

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
