#pragma once

#include "controls/knobframes/GraphiteFrameShading.h"

#include <array>
#include <vector>

// The graphite frames' cache of what does not change: most of a frame is the same picture in every
// frame, so the bank renders that picture once and each frame redoes only the pixels its flutes,
// its pointer or its marker change. Part of the graphite renderer (KnobRaycaster.cpp).
namespace varevid::knob::graphite
{
/** Pixels that change from frame to frame, with their four samples each, in the same order. */
struct ChangingPixels
{
    std::vector<juce::Point<int>> pixels;
    FrameSamples samples;
    std::vector<double> azimuths; // of the pixel centres, ascending, where they are sorted so

    void add (juce::Point<int> pixel, const std::array<const Sample*, 4>& four)
    {
        pixels.push_back (pixel);
        for (const auto* s : four)
            samples.add (*s);
    }

    /** A pixel none of whose samples is in the grip band. */
    void add (juce::Point<int> pixel, const std::array<FrameSample, 4>& four)
    {
        pixels.push_back (pixel);
        samples.samples.insert (samples.samples.end(), four.begin(), four.end());
    }

    /** Makes room for the pixels of one list of each of a number of parts. */
    template <typename Part>
    void reserveFor (const std::vector<Part>& parts, ChangingPixels Part::*list)
    {
        size_t numPixels = 0, numGrips = 0;
        for (const auto& part : parts)
        {
            numPixels += (part.*list).pixels.size();
            numGrips += (part.*list).samples.grips.size();
        }
        pixels.reserve (numPixels);
        samples.samples.reserve (4 * numPixels);
        samples.grips.reserve (numGrips);
    }

    void append (const ChangingPixels& other)
    {
        const auto gripsBefore = (int32_t) samples.grips.size();
        pixels.insert (pixels.end(), other.pixels.begin(), other.pixels.end());
        for (auto s : other.samples.samples)
        {
            if (s.grip >= 0)
                s.grip += gripsBefore;
            samples.samples.push_back (s);
        }
        samples.grips.insert (samples.grips.end(), other.samples.grips.begin(), other.samples.grips.end());
    }
};

/** Whether the frame turned to (cosA, sinA) can change the sample through the zone's pointer or
    marker; f and g are worked out as frameShade does. */
inline bool zoneReaches (const Zone& zone, const FrameSample& s, double cosA, double sinA) noexcept
{
    const auto f = s.y * cosA + s.x * sinA;
    const auto g = std::abs (s.x * cosA - s.y * sinA);
    return s.z > zone.zAbove && s.z < zone.zBelow && f > zone.alongFrom && f < zone.alongTo &&
           g < zone.across;
}

/** Pixels that some frames' pointer (or some frames' marker) reaches, sorted round the knob so
    that a frame finds those within reach of its angle by a search. */
struct ReachablePixels
{
    ChangingPixels pixels;
    Zone zone;
    double reach = 0.0; // no frame reaches a pixel whose centre lies further round than this

    explicit ReachablePixels (Zone zoneToUse)
        : zone (zoneToUse)
    {
    }

    bool reaches (const FrameSample& s, double cosA, double sinA) const noexcept
    {
        return zoneReaches (zone, s, cosA, sinA);
    }

    /** Adds a pixel that some frame reaches, at its place round the knob, to a row's list, and
        widens spread to how far round the knob its samples spread. */
    static void add (ChangingPixels& list, double& spread, juce::Point<int> pixel,
                     const std::array<const Sample*, 4>& four);

    /** Joins lists of pixels sorted round the knob; pixels at the same azimuth keep the order of
        the lists. spread is the largest of the lists' spreads. */
    void join (const std::vector<const ChangingPixels*>& lists, double spread);
};

/** The flutes' phase 24 theta comes round every ten frames (24 x 15 degrees is a whole turn),
    so wherever only the flutes turn, frames ten apart look alike: the sines and cosines of their
    phases differ only in the last place, which moves a brightness by around 1e-17. */
constexpr int flutePeriod = 10;

/** What one row of pixels adds to the still picture's lists of pixels that change. */
struct RowOfPixels
{
    ChangingPixels flutesOnly, flutedNearPointer, pointerReached, markerReached;
    double pointerSpread = 0.0, markerSpread = 0.0; // how far round a pixel's samples spread
};

/** Every pixel looks as its base shade gives it in every frame, except where the flutes turn and
    where the pointer or the marker passes. The frames start from that picture with the flutes
    turned to their phase and redo only the pixels the pointer or the marker reaches in that
    frame, those where a flute meets the pointer's reach included. */
struct FrameCache
{
    juce::Image image;
    std::vector<RowOfPixels> rows;                 // what each row of pixels adds to the lists below
    ChangingPixels flutedNearPointer;              // where a flute meets the pointer's reach
    ReachablePixels pointerReached{ pointerZone }; // redone in the frames whose pointer reaches them
    ReachablePixels markerReached{ markerZone };   // and whose marker does
    Zone flutedNearPointerZone = pointerZone;      // where the pointer changes those pixels' samples
    // The pixels in the grip band, alike in frames a flute period apart, stay in the rows: only
    // the pictures of the flute phases need them. The pictures turn the flutes of the pixels
    // fluted near the pointer too, and a frame redoes those its pointer reaches.

    static constexpr int numLists = 3;

    /** Gathers the rows' pixels into list 0..numLists-1 (the marker's, the pointer's, and those
        where a flute meets the pointer's reach); the lists can be gathered side by side. */
    void gather (int list);
};

/** Traces the samples a row of pixels at a time into the still picture and the lists of pixels
    that change, each row's two rows of samples kept only while its pixels are sorted. */
FrameCache buildFrameCache (const KnobRenderSettings& settings, int size, int numThreads);

/** Turns the flutes of every row's pixels in the grip band, and of those where a flute meets the
    pointer's reach, to angle: the picture a flute phase's frames start from. */
void redoFluting (juce::Image& frame, const std::vector<RowOfPixels>& rows, double angle);

/** Lays the pointer and the marker on a frame that starts as its flute phase's picture. */
void renderFrame (juce::Image& frame, const FrameCache& cache, const KnobRenderSettings& settings,
                  double angle);

/** Shades every pixel of a row of pixels (in changing) for the frame turned to angle. */
void shadeEveryPixel (juce::Image::BitmapData& bitmap, const ChangingPixels& changing,
                      const KnobRenderSettings& settings, double angle);
} // namespace varevid::knob::graphite
