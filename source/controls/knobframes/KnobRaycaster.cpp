#include "controls/knobframes/KnobRaycaster.h"

#include "controls/knobframes/GraphiteFrameCache.h"
#include "controls/knobframes/ParallelFor.h"

// The graphite knob bank: the knob's geometry (GraphiteGeometry), its shading (GraphiteLighting,
// GraphiteFrameShading) and the cache of what its frames share (GraphiteFrameCache) put together.
// The knobs' shadow images are in KnobShadow.cpp.
namespace varevid::knob
{
using namespace graphite;

int graphiteFrameSize (int requestedSize) noexcept
{
    return juce::jlimit (32, 384, requestedSize);
}

FrameBank renderGraphiteKnobBank (int requestedSize, int numThreads)
{
    const auto size = graphiteFrameSize (requestedSize);
    const KnobRenderSettings settings;

    auto cache = buildFrameCache (settings, size, numThreads);

    // The still picture with the flutes turned to each phase, as the first frames of a period see
    // them. The phases need only the rows' pixels in the grip band, so they are made while the lists
    // the frames search are gathered from the rows, which take longer and go first.
    std::array<juce::Image, flutePeriod> phases;
    parallelFor (FrameCache::numLists + flutePeriod, numThreads,
                 [&] (int task, int)
                 {
                     if (task < FrameCache::numLists)
                     {
                         cache.gather (task);
                         return;
                     }

                     const auto k = task - FrameCache::numLists;
                     auto& phase = phases[(size_t) k];
                     phase = cache.image.createCopy();
                     redoFluting (phase, cache.rows, FrameBank::angleOfFrame (k));
                 });

    // The frames need the rows no more; their memory goes back for the frames to use.
    cache.rows = {};

    // Each frame starts as a copy of its phase's picture (a software image, like it), made by the
    // thread that renders the frame; the frames of the first period are the phases' pictures
    // themselves, finished once every later frame has been copied.
    FrameBank bank;
    bank.frames.resize (FrameBank::numFrames);

    parallelFor (FrameBank::numFrames - flutePeriod, numThreads,
                 [&] (int later, int)
                 {
                     const auto k = flutePeriod + later;
                     auto& frame = bank.frames[(size_t) k];
                     frame = phases[(size_t) (k % flutePeriod)].createCopy();
                     renderFrame (frame, cache, settings, FrameBank::angleOfFrame (k));
                 });

    parallelFor (flutePeriod, numThreads,
                 [&] (int k, int)
                 {
                     auto& frame = bank.frames[(size_t) k];
                     frame = std::move (phases[(size_t) k]);
                     renderFrame (frame, cache, settings, FrameBank::angleOfFrame (k));
                 });

    return bank;
}

juce::Image renderGraphiteKnobFrame (int requestedSize, double angle)
{
    const auto size = graphiteFrameSize (requestedSize);
    const KnobRenderSettings settings;
    const auto solid = makeSolid (settings.profile);

    auto frame = makeFrameImage (size);
    juce::Image::BitmapData bitmap (frame, juce::Image::BitmapData::writeOnly);
    std::vector<Sample> lines (4 * (size_t) size);
    const auto samplesPerRow = 2 * size;

    for (int py = 0; py < size; ++py)
    {
        traceRow (solid, {}, settings, size, 2 * py, lines.data(), Mirroring::traceEvery);
        traceRow (solid, {}, settings, size, 2 * py + 1, lines.data() + samplesPerRow, Mirroring::traceEvery);

        ChangingPixels row;
        for (int px = 0; px < size; ++px)
        {
            const auto* upper = lines.data() + 2 * px;
            const auto* lower = upper + samplesPerRow;
            row.add ({ px, py }, { upper, upper + 1, lower, lower + 1 });
        }
        shadeEveryPixel (bitmap, row, settings, angle);
    }

    return frame;
}
} // namespace varevid::knob
