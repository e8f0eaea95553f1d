#pragma once

#include "controls/knobframes/GraphiteGeometry.h"
#include "controls/knobframes/GraphiteLighting.h"
#include "controls/knobframes/KnobShadow.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The graphite renderer's sample grid: 2N x 2N rays straight down, four per pixel, each traced
// into what the frames shade it from. Part of the graphite renderer (KnobRaycaster.cpp).
namespace varevid::knob::graphite
{
struct Sample
{
    bool hit = false;
    bool onCap = false;
    double z = 0.0, rho = 0.0;
    ShadeInputs shade;
    double markerLight = 0.0;
    Rgb base;
    double shadowAlpha = 0.0;
};

/** The screen coordinate of sample index (row or column) of a 2 size grid spanning -extent..extent:
    ((index + 0.5) / 2N * 2 - 1) * extent, written so that mirrored indices give exactly opposite
    coordinates. */
inline double gridCoordinate (int index, int size, double extent) noexcept
{
    return (index + 0.5 - size) / size * extent;
}

inline juce::PixelARGB* pixelAt (juce::Image::BitmapData& bitmap, int x, int y) noexcept
{
    return reinterpret_cast<juce::PixelARGB*> (bitmap.getPixelPointer (x, y));
}

enum class Mirroring
{
    reuse,      ///< the right half takes what it can from the left half's samples
    traceEvery, ///< every sample is traced on its own
};

/** Traces row t of the 2N x 2N samples into line (2N samples). Mirrored columns have exactly
    opposite x. */
void traceRow (const Solid& solid, const std::vector<ShadowDisc>& discs, const KnobRenderSettings& settings,
               int imageSize, int row, Sample* line, Mirroring mirroring = Mirroring::reuse);
} // namespace varevid::knob::graphite
