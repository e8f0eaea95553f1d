#include "controls/knobframes/GraphiteFrameCache.h"

#include "controls/knobframes/ParallelFor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace varevid::knob::graphite
{
namespace
{
    /** A sample that changes from frame to frame wherever the pointer is: its flutes turn, or the
        pointer's clamping would change its base shade wherever the pointer passes. */
    bool changesInEveryFrame (const Sample& s) noexcept
    {
        return s.hit && (s.shade.gripWeight > 0.0 ||
                         (s.z > pointerZone.zAbove && s.rho > pointerReachRadius && !inUnitRange (s.base)));
    }

    constexpr double pi = 3.14159265358979323846;

    /** The direction of a pixel's centre from the knob's axis: the sum of its samples' positions. */
    juce::Point<double> centreDirection (const std::array<const Sample*, 4>& four) noexcept
    {
        double x = 0.0, y = 0.0;
        for (const auto* s : four)
        {
            x += s->shade.x;
            y += s->shade.y;
        }
        return { x, y };
    }

    /** Where a pixel centre lies, in radians clockwise from straight up (-pi..pi). */
    double azimuthOf (juce::Point<double> centre) noexcept
    {
        return std::atan2 (centre.x, centre.y);
    }

    /** A bound from above on how far round the knob from its pixel's centre a hit sample of the
        pixel lies, which is all the frames' reach needs: the angle between two directions with a
        positive dot product is atan (cross / dot), which is at most cross / dot (by under 1e-6 here,
        a sample lying a quarter pixel from its pixel's centre well away from the axis). */
    double azimuthSpread (const std::array<const Sample*, 4>& four, juce::Point<double> centre) noexcept
    {
        double spread = 0.0;
        for (const auto* s : four)
        {
            if (!s->hit)
                continue;

            const auto dot = centre.x * s->shade.x + centre.y * s->shade.y;
            const auto cross = std::abs (centre.x * s->shade.y - centre.y * s->shade.x);
            spread = std::max (spread, dot > 0.0 ? cross / dot : pi);
        }
        return spread;
    }

    /** How far across the pointer its engraving can change the given samples. The glint
        0.045 exp (-q), q = ((|g| - C - 0.003) / 0.003)^2, leaves a channel c as it is once it is below
        half of c's last place, which is more than c 2^-54; asking for half of that leaves room for the
        rounding of the glint. */
    double engravingReach (const std::vector<FrameSample>& samples)
    {
        auto darkest = 1.0;
        for (const auto& s : samples)
            if (s.hit && s.z > pointerZone.zAbove)
                darkest = std::min ({ darkest, s.base.r, s.base.g, s.base.b });

        if (!(darkest > 0.0))
            return pointerZone.across;

        const auto q = std::log (0.09 / (darkest * 0x1p-54));
        return std::min (pointerZone.across, 0.0301 + 0.003 + 0.003 * std::sqrt (q) * 1.01 + 1.0e-6);
    }

    bool inPointerZone (const Sample& s) noexcept
    {
        return s.hit && s.z > pointerZone.zAbove && s.rho > pointerReachRadius;
    }

    /** A sample in the grip band, which nothing but the flutes changes (it lies below the pointer
        and above the marker), or a sample no frame changes. */
    bool onlyFlutesChange (const Sample& s) noexcept
    {
        return (s.hit && s.shade.gripWeight > 0.0) || !dependsOnAngle (s);
    }

    /** Puts a pixel of a row in the list where it changes, or into the still picture. */
    void sortPixel (juce::Image::BitmapData& still, RowOfPixels& row, juce::Point<int> pixel,
                    const std::array<const Sample*, 4>& four)
    {
        const auto any = [&four] (auto predicate)
        { return std::any_of (four.begin(), four.end(), [&] (const Sample* s) { return predicate (*s); }); };

        if (any (changesInEveryFrame))
        {
            const auto allFlutesOnly = std::all_of (four.begin(), four.end(),
                                                    [] (const Sample* s) { return onlyFlutesChange (*s); });
            (allFlutesOnly ? row.flutesOnly : row.flutedNearPointer).add (pixel, four);
            return;
        }

        if (any (dependsOnAngle))
        {
            if (any (inPointerZone))
                ReachablePixels::add (row.pointerReached, row.pointerSpread, pixel, four);
            else
                ReachablePixels::add (row.markerReached, row.markerSpread, pixel, four);
        }

        const std::array<FrameSample, 4> samples{ FrameSamples::of (*four[0]), FrameSamples::of (*four[1]),
                                                  FrameSamples::of (*four[2]), FrameSamples::of (*four[3]) };
        pixelAt (still, pixel.x, pixel.y)
            ->set (assemblePixel (samples.data(), [] (const FrameSample& s) { return s.base; }));
    }

    constexpr auto everyPixel = [] (const FrameSample&, double, double) { return true; };

    /** Shades the pixels begin..end of a list again for the frame turned to angle, those with a
        sample for which reaches (sample, cos angle, sin angle) holds. */
    template <typename Reaches>
    void redoPixels (juce::Image::BitmapData& bitmap, const ChangingPixels& changing, size_t begin,
                     size_t end, const KnobRenderSettings& settings, double angle, Reaches&& reaches)
    {
        const auto cosA = std::cos (angle), sinA = std::sin (angle);
        const auto& all = changing.samples;
        const auto gripBrightness = fluteBrightness (all.grips, FluteTurn::of (angle));
        const auto shade = [&] (const FrameSample& s)
        { return frameShade (s, gripBrightness, settings, cosA, sinA); };

        for (auto i = begin; i < end; ++i)
        {
            const auto* four = all.samples.data() + 4 * i;
            if (std::any_of (four, four + 4, [&] (const FrameSample& s) { return reaches (s, cosA, sinA); }))
                pixelAt (bitmap, changing.pixels[i].x, changing.pixels[i].y)
                    ->set (assemblePixel (four, shade));
        }
    }

    /** Redoes the pixels fluted near the pointer that the frame's pointer or marker reaches,
        turning only their flutes; the frame's flute phase picture shows the others as it would. */
    void redoFlutedNearPointer (juce::Image::BitmapData& bitmap, const FrameCache& cache,
                                const KnobRenderSettings& settings, double angle)
    {
        const auto cosA = std::cos (angle), sinA = std::sin (angle);
        const auto reaches = [&] (const FrameSample& s)
        {
            return zoneReaches (cache.flutedNearPointerZone, s, cosA, sinA) ||
                   zoneReaches (markerZone, s, cosA, sinA);
        };

        const auto& all = cache.flutedNearPointer.samples;
        ChangingPixels reached;
        for (size_t i = 0; i < cache.flutedNearPointer.pixels.size(); ++i)
        {
            const auto* four = all.samples.data() + 4 * i;
            if (std::none_of (four, four + 4, reaches))
                continue;

            reached.pixels.push_back (cache.flutedNearPointer.pixels[i]);
            for (auto sample : std::array<FrameSample, 4>{ four[0], four[1], four[2], four[3] })
            {
                if (sample.grip >= 0)
                {
                    reached.samples.grips.push_back (all.grips[(size_t) sample.grip]);
                    sample.grip = (int32_t) reached.samples.grips.size() - 1;
                }
                reached.samples.samples.push_back (sample);
            }
        }

        if (!reached.pixels.empty())
            redoPixels (bitmap, reached, 0, reached.pixels.size(), settings, angle, everyPixel);
    }

    /** Redoes the pixels within reach of the frame angle that the pointer or the marker reaches, the
        window of azimuths wrapping round at -pi and pi. */
    void redoWithinReach (juce::Image::BitmapData& bitmap, const ReachablePixels& reachable,
                          const KnobRenderSettings& settings, double angle)
    {
        const auto& azimuths = reachable.pixels.azimuths;
        const auto redoBetween = [&] (double from, double to)
        {
            const auto begin = std::lower_bound (azimuths.begin(), azimuths.end(), from) - azimuths.begin();
            const auto end = std::upper_bound (azimuths.begin(), azimuths.end(), to) - azimuths.begin();
            if (begin < end)
                redoPixels (bitmap, reachable.pixels, (size_t) begin, (size_t) end, settings, angle,
                            [&reachable] (const FrameSample& s, double cosA, double sinA)
                            { return reachable.reaches (s, cosA, sinA); });
        };

        const auto from = angle - reachable.reach, to = angle + reachable.reach;
        redoBetween (std::max (from, -pi), std::min (to, pi));
        if (from < -pi)
            redoBetween (from + 2.0 * pi, pi);
        if (to > pi)
            redoBetween (-pi, to - 2.0 * pi);
    }
} // namespace

void ReachablePixels::add (ChangingPixels& list, double& spread, juce::Point<int> pixel,
                           const std::array<const Sample*, 4>& four)
{
    const auto centre = centreDirection (four);
    const auto azimuth = azimuthOf (centre);
    spread = std::max (spread, azimuthSpread (four, centre));
    list.add (pixel, { FrameSamples::of (*four[0]), FrameSamples::of (*four[1]), FrameSamples::of (*four[2]),
                       FrameSamples::of (*four[3]) });
    list.azimuths.push_back (azimuth);
}

void ReachablePixels::join (const std::vector<const ChangingPixels*>& lists, double spread)
{
    struct Place
    {
        double azimuth;
        uint32_t list, index;
    };
    std::vector<Place> places;
    for (uint32_t l = 0; l < lists.size(); ++l)
        for (uint32_t i = 0; i < lists[l]->pixels.size(); ++i)
            places.push_back ({ lists[l]->azimuths[i], l, i });
    std::stable_sort (places.begin(), places.end(),
                      [] (const Place& a, const Place& b) { return a.azimuth < b.azimuth; });

    pixels.pixels.reserve (places.size());
    pixels.samples.samples.reserve (4 * places.size());
    pixels.azimuths.reserve (places.size());
    for (const auto& place : places)
    {
        const auto& from = *lists[place.list];
        const auto* four = from.samples.samples.data() + 4 * (size_t) place.index;
        pixels.pixels.push_back (from.pixels[place.index]);
        pixels.samples.samples.insert (pixels.samples.samples.end(), four, four + 4);
        pixels.azimuths.push_back (place.azimuth);
    }
    // A sample within across of the pointer at f > alongFrom lies within this angle of it.
    if (zone.engraved)
        zone.across = engravingReach (pixels.samples.samples);
    reach = std::atan (zone.across / zone.alongFrom) + 1.0e-4 + spread + 1.0e-6;
}

void FrameCache::gather (int list)
{
    const auto joinRows =
        [this] (ReachablePixels& joined, ChangingPixels RowOfPixels::*rowList, double RowOfPixels::*rowSpread)
    {
        std::vector<const ChangingPixels*> lists;
        double spread = 0.0;
        for (const auto& row : rows)
        {
            lists.push_back (&(row.*rowList));
            spread = std::max (spread, row.*rowSpread);
        }
        joined.join (lists, spread);
    };

    if (list == 0)
    {
        joinRows (markerReached, &RowOfPixels::markerReached, &RowOfPixels::markerSpread);
    }
    else if (list == 1)
    {
        joinRows (pointerReached, &RowOfPixels::pointerReached, &RowOfPixels::pointerSpread);
    }
    else
    {
        flutedNearPointer.reserveFor (rows, &RowOfPixels::flutedNearPointer);
        for (const auto& row : rows)
            flutedNearPointer.append (row.flutedNearPointer);

        // A sample whose base shade the pointer's clamping changes is changed wherever the
        // pointer passes, at any distance across it.
        const auto clamped = std::any_of (
            flutedNearPointer.samples.samples.begin(), flutedNearPointer.samples.samples.end(),
            [] (const FrameSample& s) { return s.hit && s.z > pointerZone.zAbove && !inUnitRange (s.base); });
        flutedNearPointerZone.across = clamped ? std::numeric_limits<double>::infinity()
                                               : engravingReach (flutedNearPointer.samples.samples);
    }
}

FrameCache buildFrameCache (const KnobRenderSettings& settings, int size, int numThreads)
{
    const auto solid = makeSolid (settings.profile);
    const auto discs = settings.castShadow ? makeShadowDiscs (settings.profile) : std::vector<ShadowDisc>{};

    FrameCache cache{ makeFrameImage (size), std::vector<RowOfPixels> ((size_t) size), {} };
    juce::Image::BitmapData bitmap (cache.image, juce::Image::BitmapData::writeOnly);
    auto& rows = cache.rows;
    std::vector<std::vector<Sample>> scratch ((size_t) std::max (numThreads, 1));
    const auto samplesPerRow = 2 * size;

    parallelFor (
        size, numThreads,
        [&] (int py, int worker)
        {
            auto& lines = scratch[(size_t) worker];
            lines.resize (2 * (size_t) samplesPerRow);
            traceRow (solid, discs, settings, size, 2 * py, lines.data());
            traceRow (solid, discs, settings, size, 2 * py + 1, lines.data() + samplesPerRow);

            for (int px = 0; px < size; ++px)
            {
                const auto* upper = lines.data() + 2 * px;
                const auto* lower = upper + samplesPerRow;
                sortPixel (bitmap, rows[(size_t) py], { px, py }, { upper, upper + 1, lower, lower + 1 });
            }
        });

    return cache;
}

void redoFluting (juce::Image& frame, const std::vector<RowOfPixels>& rows, double angle)
{
    juce::Image::BitmapData bitmap (frame, juce::Image::BitmapData::readWrite);
    const auto turn = FluteTurn::of (angle);

    for (const auto& row : rows)
    {
        for (const auto* list : { &row.flutesOnly, &row.flutedNearPointer })
        {
            if (list->pixels.empty())
                continue;

            // Neither the pointer nor the marker: the frames lay them on where they reach.
            const auto gripBrightness = fluteBrightness (list->samples.grips, turn);
            const auto shade = [&] (const FrameSample& s)
            { return s.grip >= 0 ? tint (gripBrightness[(size_t) s.grip]) : s.base; };

            for (size_t i = 0; i < list->pixels.size(); ++i)
                pixelAt (bitmap, list->pixels[i].x, list->pixels[i].y)
                    ->set (assemblePixel (list->samples.samples.data() + 4 * i, shade));
        }
    }
}

void renderFrame (juce::Image& frame, const FrameCache& cache, const KnobRenderSettings& settings,
                  double angle)
{
    juce::Image::BitmapData bitmap (frame, juce::Image::BitmapData::readWrite);
    redoFlutedNearPointer (bitmap, cache, settings, angle);

    for (const auto* reachable : { &cache.pointerReached, &cache.markerReached })
        redoWithinReach (bitmap, *reachable, settings, angle);
}

void shadeEveryPixel (juce::Image::BitmapData& bitmap, const ChangingPixels& changing,
                      const KnobRenderSettings& settings, double angle)
{
    redoPixels (bitmap, changing, 0, changing.pixels.size(), settings, angle, everyPixel);
}
} // namespace varevid::knob::graphite
