#include "controls/TimeKnobRenderer.h"

#include "controls/TimeKnobSinglePrecision.h"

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
            // still in cache.
            ShadowScans scans (map, grid, rotations.data(), count, shadows.data(),
                               VAREVID_KNOB_SSE2 && shading == TimeKnobShading::fast);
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
