#pragma once

#include "controls/knobframes/GraphiteSamples.h"

#include <cstdint>
#include <limits>
#include <vector>

// A graphite frame's shading: the flutes turned to the frame's angle, the engraved pointer and the
// skirt marker laid on, and each pixel's four samples filtered into it. Part of the graphite
// renderer (KnobRaycaster.cpp).
namespace varevid::knob::graphite
{
/** Where on the knob the engraved pointer or the skirt marker lies, along the frame's pointer (f)
    and across it (g), in the heights it is drawn at. Beyond |g| = across it does not change a
    sample: the marker's coverage is 0 from 0.031 on; the pointer's coverage is 0 beyond its
    half-width (at most 0.0301) and its edge glint underflows to exactly 0 more than 0.09 beyond
    that, or adds nothing to a channel much sooner (see engravingReach). */
struct Zone
{
    double zAbove, zBelow, alongFrom, alongTo, across;
    bool engraved; // the pointer, whose reach depends on how dark the samples are
};

/** The pointer groove, engraved in the recessed top, and the light marker on the skirt. */
constexpr Zone pointerZone{ 0.92, std::numeric_limits<double>::infinity(), 0.371, 0.623, 0.13, true };
constexpr Zone markerZone{ 0.07, 0.139, 0.804, 0.966, 0.035, false };

/** Nearer the axis than these no sample is reached by the pointer or the marker, whatever the
    frame's angle: f never exceeds the distance from the axis (the radii leave room for rounding). */
constexpr double pointerReachRadius = 0.37;
constexpr double markerReachRadius = 0.8;

constexpr Rgb grooveColour{ 0.016, 0.019, 0.02 };

/** A sample that some frame's flutes, pointer or marker can change. */
inline bool dependsOnAngle (const Sample& s) noexcept
{
    return s.hit && (s.shade.gripWeight > 0.0 || (s.z > pointerZone.zAbove && s.rho > pointerReachRadius) ||
                     (s.z > markerZone.zAbove && s.z < markerZone.zBelow && s.rho > markerReachRadius));
}

/** A sample as the frames see it: compact, so that the frame loop stays in cache. */
struct FrameSample
{
    double x = 0.0, y = 0.0, z = 0.0;
    double markerLight = 0.0;
    Rgb base;
    double alpha = 0.0; // 1 for a hit, the shadow alpha for a miss
    int32_t grip = -1;  // index of the flute inputs of a sample in the grip band
    bool hit = false;
};

/** A sample in the grip band as the frames shade it: what its brightness needs apart from the
    flutes' angle, with the flute bump's direction and every per-sample factor worked out once. */
struct FluteSample
{
    Vec3 normal;
    double bumpX = 0.0, bumpY = 0.0; // the normal's change per unit of sin m
    double vis = 0.0, fillShade = 0.0, valleyDepth = 0.0;
    double cos24 = 0.0, sin24 = 0.0;
    double grain = 0.0;
    std::array<double, 4> surfaceTerms{};

    explicit FluteSample (const ShadeInputs& s)
        : normal (s.normal)
        , vis (s.vis)
        , fillShade (lighting::fillShade (s.vis))
        , valleyDepth (fluteValleyDepth * s.gripWeight)
        , cos24 (s.cos24)
        , sin24 (s.sin24)
        , grain (s.grain)
        , surfaceTerms (s.surfaceTerms)
    {
        const auto bump = fluteBump * s.gripWeight / s.rhoM;
        bumpX = bump * (s.y / s.rhoM);
        bumpY = bump * (-s.x / s.rhoM);
    }
};

struct FrameSamples
{
    std::vector<FrameSample> samples; // four per pixel
    std::vector<FluteSample> grips;

    static FrameSample of (const Sample& s) noexcept
    {
        return { s.shade.x, s.shade.y, s.z, s.markerLight, s.base, s.hit ? 1.0 : s.shadowAlpha, -1, s.hit };
    }

    void add (const Sample& s)
    {
        auto f = of (s);
        if (s.hit && s.shade.gripWeight > 0.0)
        {
            f.grip = (int32_t) grips.size();
            grips.emplace_back (s.shade);
        }
        samples.push_back (f);
    }
};

/** The brightness of every grip sample with the flutes turned to a frame angle: the same terms as
    the base shade's brightness (), worked out for two samples at a time. */
std::vector<double> fluteBrightness (const std::vector<FluteSample>& grips, FluteTurn turn);

/** The pointer groove's shape along the pointer (f): a round inner end centred at roundEnd, then
    a half-width that widens by widening from narrowest over widenOver past widenFrom; its edge is
    edgeWidth soft, with a glint of glintBrightness just outside it. */
namespace pointerGroove
{
    constexpr double roundEnd = 0.398;
    constexpr double narrowest = 0.022, widening = 0.008;
    constexpr double widenFrom = 0.39, widenOver = 0.18;
    constexpr double edgeWidth = 0.003;
    constexpr double glintBrightness = 0.045;
} // namespace pointerGroove

/** The skirt marker's shape: halfWidth either side of the pointer, its edges edgeAcross soft across and
    startEdge and endEdge soft along the pointer (it spans markerZone along it). */
namespace skirtMarker
{
    constexpr double halfWidth = 0.031, edgeAcross = 0.004;
    constexpr double startEdge = 0.01, endEdge = 0.009;
} // namespace skirtMarker

/** A sample's colour in the frame turned to (cosA, sinA): its base shade, or its flutes turned
    (gripBrightness by its grip index), with the pointer groove and the skirt marker laid on. */
inline Rgb frameShade (const FrameSample& s, const std::vector<double>& gripBrightness,
                       const KnobRenderSettings& settings, double cosA, double sinA)
{
    auto c = s.grip >= 0 ? tint (gripBrightness[(size_t) s.grip]) : s.base;

    // Along the frame's pointer and across it.
    const auto f = s.y * cosA + s.x * sinA;
    const auto g = s.x * cosA - s.y * sinA;

    if (s.z > pointerZone.zAbove && f > pointerZone.alongFrom && f < pointerZone.alongTo)
    {
        using namespace pointerGroove;
        const auto halfWidth = narrowest + widening * clamp01 ((f - widenFrom) / widenOver);
        const auto distance = f < roundEnd ? std::sqrt (square (f - roundEnd) + g * g) : std::abs (g);
        const auto coverage = clamp01 ((halfWidth - distance) / edgeWidth);

        // Inside the groove (1 - 1) x + 1 groove is the groove's colour to the bit, whatever
        // the glint.
        if (coverage == 1.0)
        {
            c = grooveColour;
        }
        else
        {
            const auto glint = glintBrightness * gaussian (std::abs (g) - halfWidth - edgeWidth, edgeWidth);
            const auto engrave = [&] (double channel, double groove)
            { return (1.0 - coverage) * clamp01 (channel + glint) + coverage * groove; };
            c = { engrave (c.r, grooveColour.r), engrave (c.g, grooveColour.g),
                  engrave (c.b, grooveColour.b) };
        }
    }

    if (s.z > markerZone.zAbove && s.z < markerZone.zBelow && f > markerZone.alongFrom &&
        f < markerZone.alongTo)
    {
        using namespace skirtMarker;
        const auto coverage = clamp01 ((f - markerZone.alongFrom) / startEdge) *
                              clamp01 ((halfWidth - std::abs (g)) / edgeAcross) *
                              clamp01 ((markerZone.alongTo - f) / endEdge);
        const auto& marker = settings.markerColour;
        const auto paint = [&] (double channel, double markerChannel)
        { return s.markerLight * markerChannel * coverage + (1.0 - coverage) * channel; };
        c = { paint (c.r, marker[0]), paint (c.g, marker[1]), paint (c.b, marker[2]) };
    }

    return c;
}

inline uint8_t toByte (double v) noexcept
{
    return static_cast<uint8_t> (clamp01 (v) * 255.0 + 0.5);
}

/** Box-filters a pixel's four samples: hits are opaque, misses are black with their shadow alpha. */
template <typename ShadeFn>
inline juce::PixelARGB assemblePixel (const FrameSample* four, ShadeFn&& shade)
{
    Rgb sum;
    double alphaSum = 0.0;

    for (int n = 0; n < 4; ++n)
    {
        const auto& s = four[n];
        if (s.hit)
        {
            const auto c = shade (s);
            sum = { sum.r + c.r, sum.g + c.g, sum.b + c.b };
        }
        alphaSum += s.alpha;
    }

    if (alphaSum == 0.0)
        return juce::PixelARGB (0, 0, 0, 0);

    // Four hits make an opaque pixel, where the mean is an exact quarter of the sum and
    // premultiplying changes nothing.
    if (alphaSum == 4.0)
        return juce::PixelARGB (255, toByte (sum.r * 0.25), toByte (sum.g * 0.25), toByte (sum.b * 0.25));

    // As juce::Colour would make it, premultiplied, without going through one.
    juce::PixelARGB pixel (toByte (alphaSum / 4.0), toByte (sum.r / alphaSum), toByte (sum.g / alphaSum),
                           toByte (sum.b / alphaSum));
    pixel.premultiply();
    return pixel;
}

inline juce::Image makeFrameImage (int size)
{
    return juce::Image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
}

inline bool inUnitRange (const Rgb& c) noexcept
{
    const auto within = [] (double v) { return v >= 0.0 && v <= 1.0; };
    return within (c.r) && within (c.g) && within (c.b);
}
} // namespace varevid::knob::graphite
