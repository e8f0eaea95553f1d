#include "editor/LayerCache.h"

#include "editor/OpaqueRows.h"

#include <algorithm>
#include <cmath>

LayerCache::LayerCache (juce::Rectangle<float> layerArea, Render renderLayer)
    : area (layerArea)
    , render (std::move (renderLayer))
{
}

float LayerCache::scaleOf (juce::Graphics& g) noexcept
{
    const auto s = g.getInternalContext().getPhysicalPixelScaleFactor();
    return s > 0.0f && std::isfinite (s) ? s : 1.0f;
}

juce::Rectangle<int> LayerCache::pixelBoundsOf (juce::Rectangle<float> r, float s) noexcept
{
    const auto scaled = r * s;
    return juce::Rectangle<int>::leftTopRightBottom (
        juce::roundToInt (scaled.getX()), juce::roundToInt (scaled.getY()),
        juce::roundToInt (scaled.getRight()), juce::roundToInt (scaled.getBottom()));
}

bool LayerCache::holds (float physicalScale) const noexcept
{
    return image.isValid() && std::abs (physicalScale - scale) < 1.0e-4f;
}

void LayerCache::prepare (float physicalScale)
{
    if (!(physicalScale > 0.0f) || !std::isfinite (physicalScale) || holds (physicalScale))
        return;

    const auto bounds = pixelBoundsOf (area, physicalScale);
    juce::Image layer (juce::Image::ARGB, juce::jmax (1, bounds.getWidth()),
                       juce::jmax (1, bounds.getHeight()), true, juce::SoftwareImageType());
    {
        juce::Graphics g (layer);
        g.addTransform (juce::AffineTransform::scale (physicalScale)
                            .translated ((float) -bounds.getX(), (float) -bounds.getY()));
        render (g);
    }

    image = layer;
    opaqueBandRows = kelvo::opaqueRows (layer);
    opaqueBand = opaqueBandRows.isEmpty()
                     ? juce::Image()
                     : layer
                           .getClippedImage (
                               { 0, opaqueBandRows.getStart(), layer.getWidth(), opaqueBandRows.getLength() })
                           .convertedToFormat (juce::Image::RGB);
    scale = physicalScale;
    pixelBounds = bounds;
}

bool LayerCache::draw (juce::Graphics& g) const
{
    const auto s = scaleOf (g);

    if (!holds (s))
    {
        const juce::Graphics::ScopedSaveState saved (g);
        render (g);
        return false;
    }

    // Only what the clip shows: a blit is intersected with the clip row by row over the whole
    // area it is given, and a repaint rarely shows more than a small part of a big layer.
    const auto shown = (g.getClipBounds().toFloat() * s).getSmallestIntegerContainer().expanded (1);
    if (const auto part = shown.getIntersection (pixelBounds); !part.isEmpty())
        blit (g, s, part);
    return true;
}

bool LayerCache::drawPart (juce::Graphics& g, juce::Rectangle<int> physicalArea) const
{
    const auto s = scaleOf (g);
    if (!holds (s))
        return false;

    if (const auto part = physicalArea.getIntersection (pixelBounds); !part.isEmpty())
        blit (g, s, part);
    return true;
}

// The rows the image holds opaque come from their RGB copy, which blits as a copy rather than a
// blend; the others from the image itself.
void LayerCache::blit (juce::Graphics& g, float s, juce::Rectangle<int> physicalArea) const
{
    const auto band = opaqueBandRows + pixelBounds.getY();
    const auto above = physicalArea.withBottom (std::min (physicalArea.getBottom(), band.getStart()));
    const auto inside =
        physicalArea.getIntersection (physicalArea.withY (band.getStart()).withHeight (band.getLength()));
    const auto below = physicalArea.withTop (std::max (physicalArea.getY(), band.getEnd()));

    if (inside.isEmpty() || opaqueBand.isNull())
    {
        blitFrom (g, s, image, pixelBounds.getPosition(), physicalArea);
        return;
    }

    blitFrom (g, s, image, pixelBounds.getPosition(), above);
    blitFrom (g, s, opaqueBand, { pixelBounds.getX(), band.getStart() }, inside);
    blitFrom (g, s, image, pixelBounds.getPosition(), below);
}

void LayerCache::blitFrom (juce::Graphics& g, float s, const juce::Image& picture, juce::Point<int> origin,
                           juce::Rectangle<int> physicalArea)
{
    if (physicalArea.isEmpty())
        return;

    const auto whole =
        physicalArea == juce::Rectangle<int> (origin.x, origin.y, picture.getWidth(), picture.getHeight());
    const auto part = whole ? picture : picture.getClippedImage (physicalArea - origin);

    // The 1/512 keeps rounding from landing the placement just short of its whole pixel, which
    // the renderer would take for a fraction to resample at.
    const auto placement = juce::AffineTransform::scale (1.0f / s).translated (
        ((float) physicalArea.getX() + 1.0f / 512.0f) / s, ((float) physicalArea.getY() + 1.0f / 512.0f) / s);

    const juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    g.drawImageTransformed (part, placement);
}
