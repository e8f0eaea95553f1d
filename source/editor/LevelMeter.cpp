/*
 * Draws a two-channel level meter: a face with a dB scale and unlit segments, then lit segments up
 * to each channel's level, peak markers and a clip lamp. prepare() renders the face, and each
 * channel with every segment lit, as images; advance() moves the channels' state on, and paint()
 * crops the lit images to the levels. When an image is not held at the context's scale, the lit
 * segments are drawn as vectors and paint() returns false. The drawing helpers work in meter
 * units, with the origin at the centre of the face's top edge and y running down.
 */
#include "editor/LevelMeter.h"

#include "controls/KelvoLookAndFeel.h"
#include "theme/Palette.h"

#include <array>
#include <cmath>

namespace
{
using namespace meter;

constexpr std::array<int, 7> scaleLevels{ 0, -6, -12, -24, -36, -48, -60 };
constexpr juce::uint32 warmSegment = 0xffffbd66;
const juce::Rectangle<float> lampGlow{ -3.65f, -4.05f, 7.3f, 2.7f }; // above the face's top edge

// A lit segment's glow reaches this far beyond its body on every side. It stops 0.12 units
// short of the next segment's glow, so no segment's light falls on its neighbours' rows.
constexpr float haloOutset = 0.38f;

// Segments count from the bottom, so the last index is the topmost one, which stays warm whatever
// the lit colour is.
juce::Colour segmentColour (int segment, juce::Colour litColour)
{
    return segment == numSegments - 1 ? juce::Colour (warmSegment) : litColour;
}

void fillRounded (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRoundedRectangle (r, corner);
}

void drawScale (juce::Graphics& g, bool labelsRight, const juce::Typeface::Ptr& typeface)
{
    // The ticks run 2.2 units from here, 10 to 12.2 on the right or -12.2 to -10 on the left, so
    // the two layouts mirror each other.
    const auto x0 = labelsRight ? 10.0f : -12.2f;
    g.setFont (kelvo::LookAndFeel::fontOf (typeface, 5.9f));

    for (const auto dB : scaleLevels)
    {
        const auto y = levelY ((float) dB);
        // A dark line just above a lighter one makes the tick look engraved.
        g.setColour (juce::Colours::black.withAlpha (0.65f));
        g.drawLine (x0, y - 0.15f, x0 + 2.2f, y - 0.15f, 0.5f);
        g.setColour (juce::Colour (0xff535b5d));
        g.drawLine (x0, y + 0.25f, x0 + 2.2f, y + 0.25f, 0.3f);

        const juce::Rectangle<float> box (labelsRight ? 13.4f : -30.4f, y - 3.6f, 17.0f, 7.2f);
        g.setColour (juce::Colour (dB == 0 ? 0xffbec5c5 : 0xff8d9698));
        g.drawText (juce::String (dB), box,
                    labelsRight ? juce::Justification::centredLeft : juce::Justification::centredRight,
                    false);
    }

    g.setFont (kelvo::LookAndFeel::fontOf (typeface, 5.3f));
    g.setColour (juce::Colour (0xff778184));
    g.drawText ("dBFS", juce::Rectangle<float> (labelsRight ? 12.5f : -31.5f, -7.2f, 20.0f, 7.0f),
                juce::Justification::centred, false);
}

void drawUnlitSegments (juce::Graphics& g)
{
    for (const auto x : channelLeft)
        for (int j = 0; j < numSegments; ++j)
        {
            const auto top = segmentTop (j);
            fillRounded (g, { x, top, segmentWidth, segmentHeight }, 0.2f,
                         juce::Colour (j == numSegments - 1 ? 0xff30261b : 0xff1b2a30));
            g.setColour (juce::Colours::white.withAlpha (0.035f));
            g.fillRect (juce::Rectangle<float> (x, top, segmentWidth, 0.25f));
        }
}

void drawLitSegment (juce::Graphics& g, float x, float top, juce::Colour lit)
{
    // The glow goes down first, so that the body covers its middle and the rim is what shows
    // around it.
    fillRounded (g,
                 { x - haloOutset, top - haloOutset, segmentWidth + 2.0f * haloOutset,
                   segmentHeight + 2.0f * haloOutset },
                 0.5f, lit.withAlpha (0.09f));

    juce::ColourGradient body (lit.darker (0.19f), 0.0f, top, lit.brighter (0.13f), 0.0f, top + segmentHeight,
                               false);
    body.addColour (0.4, lit.interpolatedWith (juce::Colours::white, 0.35f));
    g.setGradientFill (body);
    g.fillRoundedRectangle ({ x, top, segmentWidth, segmentHeight }, 0.2f);

    g.setColour (lit.interpolatedWith (juce::Colours::white, 0.65f).withAlpha (0.65f));
    g.fillRect (juce::Rectangle<float> (x + 0.35f, top + 0.74977785f, 4.65f, 0.27f));
}

void drawPeakMarker (juce::Graphics& g, float x, float peak, juce::Colour meterColour)
{
    // The peak is a linear gain: 0.5 gives about -6 dB, and 1 gives 0 dB, from where the marker
    // turns red. A gain of 0 would give minus infinity, which the maximum raises to floorDb.
    const auto pdB = std::max (20.0f * std::log10 (peak), floorDb);
    const auto y = levelY (pdB);
    fillRounded (g, { x - 0.4f, y - 0.6f, 6.15f, 1.2f }, 0.3f, meterColour.withAlpha (0.15f));
    g.setColour (juce::Colour (pdB >= 0.0f ? 0xffff7770 : 0xffd9f2ff));
    g.fillRect (juce::Rectangle<float> (x, y - 0.19f, segmentWidth, 0.38f));
}
} // namespace

// The cache callbacks hold this object's address, so the meter must stay where it was built. The
// placement has to be initialised before the caches, whose areas are worked out from it.
LevelMeter::LevelMeter (Placement where, juce::Typeface::Ptr labelTypeface)
    : placement (where)
    , typeface (std::move (labelTypeface))
    , faceCache (placement.layerArea,
                 [this] (juce::Graphics& g)
                 {
                     g.addTransform (meterToDesign());
                     drawFace (g, placement.labelsRight, typeface);
                 })
    , litCaches{ makeLitCache (0), makeLitCache (1) }
{
}

// One channel with every segment lit, over the channel's column and a margin for the glow.
LayerCache LevelMeter::makeLitCache (size_t channel)
{
    const auto x = channelLeft[channel];
    // The cache rounds its area to the nearest pixels and can lose up to half a pixel at an edge.
    // The extra half unit keeps that loss off the glow at scales of 1 and above.
    const auto top = segmentTop (numSegments - 1) - haloOutset - 0.5f;
    const auto bottom = segmentTop (0) + segmentHeight + haloOutset + 0.5f;
    const auto column = juce::Rectangle<float> (x - haloOutset - 0.5f, top,
                                                segmentWidth + 2.0f * haloOutset + 1.0f, bottom - top)
                            .transformedBy (meterToDesign());

    return { column, [this, x] (juce::Graphics& g)
             {
                 g.addTransform (meterToDesign());
                 // The colour is baked into the picture here. The vector paths in paint() and
                 // drawLitFromCache() use the same one and must change with it, or the segments
                 // would change colour with the scale held.
                 for (int j = 0; j < numSegments; ++j)
                     drawLitSegment (g, x, segmentTop (j), segmentColour (j, kelvo::palette::gainBlue));
             } };
}

// The three caches are prepared together because paint() uses the lit pictures only when all of
// them hold the context's scale.
void LevelMeter::prepare (float physicalScale)
{
    faceCache.prepare (physicalScale);
    for (auto& cache : litCaches)
        cache.prepare (physicalScale);
}

void LevelMeter::advance (float leftPeak, float rightPeak, float dt) noexcept
{
    meter::advance (channels[0], leftPeak, dt);
    meter::advance (channels[1], rightPeak, dt);
}

juce::AffineTransform LevelMeter::meterToDesign() const noexcept
{
    return juce::AffineTransform::translation (placement.faceTopCentre);
}

juce::Rectangle<float> LevelMeter::getFaceArea() const noexcept
{
    return juce::Rectangle<float> (-faceWidth / 2.0f, 0.0f, faceWidth, faceHeight)
        .transformedBy (meterToDesign());
}

juce::Rectangle<int> LevelMeter::getLiveArea() const noexcept
{
    // The face, from the clip lamp's glow above it, with a unit around for antialiasing.
    return getFaceArea()
        .withTop (placement.faceTopCentre.y + lampGlow.getY())
        .expanded (1.0f)
        .getSmallestIntegerContainer();
}

// The result tells the caller whether this scale is prepared, even when the clip leaves nothing to
// draw.
bool LevelMeter::paint (juce::Graphics& g) const
{
    const auto s = LayerCache::scaleOf (g);
    const auto held = faceCache.holds (s) && litCaches[0].holds (s) && litCaches[1].holds (s);

    // Everything the meter draws lies in its layer's area: clipped to that one rectangle, no
    // fill or blit is intersected with the rest of the repainted region.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (placement.layerArea.getSmallestIntegerContainer());
    if (g.isClipEmpty())
        return held;

    // If the face itself is not held, this call draws it as vectors, so it needs no branch of its
    // own.
    faceCache.draw (g);

    if (held)
        for (size_t c = 0; c < channels.size(); ++c)
            drawLitFromCache (g, c);

    // The caches place themselves in design units, so the move to meter units comes after them;
    // made earlier, it would shift them twice.
    g.addTransform (meterToDesign());
    if (held)
        drawMarkers (g, channels, kelvo::palette::gainBlue);
    else
        drawLive (g, channels, kelvo::palette::gainBlue);
    return held;
}

// Every segment in the picture is lit, so the level is shown by choosing the row to start from. At
// level zero there is no top lit segment to measure from, hence the early return.
void LevelMeter::drawLitFromCache (juce::Graphics& g, size_t channel) const
{
    const auto& cache = litCaches[channel];
    const auto lit = litSegments (channels[channel].level);
    if (lit == 0)
        return;

    // The rows wholly below the top lit segment's glow come from the picture: they hold nothing of
    // the unlit segment above. The row that glow starts inside, if any, is drawn as vectors.
    const auto s = LayerCache::scaleOf (g);
    const auto top = segmentTop (lit - 1);
    // In physical pixels: if the glow starts at 241.4, row 242 is the first whole one and row 241
    // is left to the vectors. A glow starting at exactly 242 leaves no partial row.
    const auto glowTop = (placement.faceTopCentre.y + top - haloOutset) * s;
    const auto firstWholeRow = (int) std::ceil (glowTop);
    const auto bounds = cache.getPixelBounds();

    cache.drawPart (g, bounds.withTop (firstWholeRow));

    // Copying the partial row from the picture would bring in light from the segment above, which
    // is lit there but not at this level.
    if ((float) firstWholeRow > glowTop)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        // A path is used because the clip is one physical pixel high, a fraction of a design unit
        // at scales above 1: row 241 at scale 2 starts at 120.5 and is 0.5 high.
        juce::Path row;
        row.addRectangle ((float) bounds.getX() / s, (float) (firstWholeRow - 1) / s,
                          (float) bounds.getWidth() / s, 1.0f / s);
        g.reduceClipRegion (row);
        g.addTransform (meterToDesign());
        drawLitSegment (g, channelLeft[channel], top, segmentColour (lit - 1, kelvo::palette::gainBlue));
    }
}

// Paints from back to front what does not change with the level, which is why it can be cached.
void LevelMeter::drawFace (juce::Graphics& g, bool labelsRight, const juce::Typeface::Ptr& labelTypeface)
{
    fillRounded (g, { -8.85f, -0.05f, 18.1f, 60.3f }, 1.6f, juce::Colours::black.withAlpha (0.25f));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff101212), -8.4f, 0.0f,
                                             juce::Colour (0xff464a49), 8.4f, 59.0f, false));
    g.fillRoundedRectangle ({ -8.4f, 0.0f, faceWidth, faceHeight }, 1.3f);

    fillRounded (g, { -7.8f, 0.6f, 15.6f, 57.8f }, 1.0f, juce::Colour (0xff090c0d));
    fillRounded (g, { -7.8f, 0.6f, 15.6f, 1.9f }, 0.7f, juce::Colours::black.withAlpha (0.6f));
    // The unlit clip lamp; drawMarkers() covers it with the same rectangle when lit, so the two
    // must keep the same bounds.
    fillRounded (g, { -3.0f, -3.4f, 6.0f, 1.4f }, 0.45f, juce::Colour (0xff321c1b));

    drawScale (g, labelsRight, labelTypeface);
    drawUnlitSegments (g);
}

void LevelMeter::drawLive (juce::Graphics& g, const meter::StereoChannels& channels, juce::Colour litColour)
{
    for (size_t c = 0; c < channels.size(); ++c)
        for (int j = 0; j < litSegments (channels[c].level); ++j)
            drawLitSegment (g, channelLeft[c], segmentTop (j), segmentColour (j, litColour));

    // The markers come last so that a peak line inside the lit segments stays visible.
    drawMarkers (g, channels, litColour);
}

// Shared by the cached and the vector path, so the markers look the same in both. A peak below
// floorGain gets no marker, rather than one resting at the bottom of the scale.
void LevelMeter::drawMarkers (juce::Graphics& g, const meter::StereoChannels& channels,
                              juce::Colour litColour)
{
    for (size_t c = 0; c < channels.size(); ++c)
        if (channels[c].peak >= floorGain)
            drawPeakMarker (g, channelLeft[c], channels[c].peak, litColour);

    // One lamp serves both channels and stays lit while either one has clip time left.
    if (channels[0].clipTime > 0.0f || channels[1].clipTime > 0.0f)
    {
        fillRounded (g, lampGlow, 0.7f, juce::Colour (0xffff6a5f).withAlpha (0.18f));
        fillRounded (g, { -3.0f, -3.4f, 6.0f, 1.4f }, 0.45f, juce::Colour (0xffff8b7e));
    }
}
