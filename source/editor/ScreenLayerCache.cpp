/*
 * Keeps one rendered image per layer, valid for one pixel grid and one owner size. draw uses the
 * images when both still fit; otherwise it paints the layer directly, notes the scale and leaves
 * the rendering to handleAsyncUpdate. Moves, resizes and hierarchy changes render ahead with an
 * estimated scale.
 */
#include "editor/ScreenLayerCache.h"

#include "editor/OpaqueRows.h"

namespace kelvo
{
namespace
{
    // A picture without a transparent pixel is kept without its alpha channel, so that drawing it
    // copies its pixels rather than blending them.
    juce::Image withoutAlphaIfOpaque (const juce::Image& image)
    {
        // Only a range covering the full height counts as opaque; one row outside it keeps the
        // alpha channel.
        const auto opaque = opaqueRows (image);
        return opaque.getStart() == 0 && opaque.getEnd() == image.getHeight()
                   ? image.convertedToFormat (juce::Image::RGB)
                   : image;
    }
} // namespace

ScreenLayerCache::ScreenLayerCache (juce::Component& ownerToDraw, int numLayers, LayerPainter painterToUse)
    : owner (ownerToDraw)
    , painter (std::move (painterToUse))
    , layers ((size_t) numLayers)
{
    owner.addComponentListener (this);
}

ScreenLayerCache::~ScreenLayerCache()
{
    // A pending update must not reach an object that is being destroyed.
    cancelPendingUpdate();
    owner.removeComponentListener (this);
}

bool ScreenLayerCache::holds (const PixelGrid& wanted) const noexcept
{
    return grid.matches (wanted) && size == owner.getLocalBounds();
}

void ScreenLayerCache::prepare (float physicalScale)
{
    prepare (PixelGrid::of (owner, physicalScale));
}

void ScreenLayerCache::prepare (const PixelGrid& wanted)
{
    // An invalid grid or an empty owner leaves the held images as they are.
    if (!wanted.isValid() || owner.getLocalBounds().isEmpty() || holds (wanted))
        return;

    size = owner.getLocalBounds();
    grid = wanted;

    for (size_t i = 0; i < layers.size(); ++i)
        layers[i] = withoutAlphaIfOpaque (
            grid.render (size, juce::Image::ARGB, [&] (juce::Graphics& g) { painter (g, (int) i); }));

    // Runs after all layers are rendered, with the grid they were rendered for.
    if (onPrepared)
        onPrepared (grid);
}

void ScreenLayerCache::draw (juce::Graphics& g, int index)
{
    const auto wanted = PixelGrid::of (owner, g);

    if (!holds (wanted))
    {
        painter (g, index);
        wantedScale = wanted.scale;
        triggerAsyncUpdate();
        return;
    }

    // The index is not checked; it must be below the layer count given to the constructor.
    grid.draw (g, layers[(size_t) index], size, false);
}

void ScreenLayerCache::handleAsyncUpdate()
{
    const auto wanted = PixelGrid::of (owner, wantedScale);
    // A move or resize may have rendered the images since the paint asked for them.
    if (holds (wanted))
        return;

    prepare (wanted);
    if (holds (wanted)) // else there is nothing to draw, and repainting would only ask again
        owner.repaint();
}

// This may differ from the scale a paint really uses. That costs only one directly painted frame,
// as draw then asks for the real scale.
float ScreenLayerCache::estimatedScale() const
{
    auto estimate = juce::Component::getApproximateScaleFactorForComponent (&owner);
    if (const auto* peer = owner.getPeer())
        estimate *= (float) peer->getPlatformScaleFactor();
    return estimate;
}

void ScreenLayerCache::componentMovedOrResized (juce::Component&, bool, bool)
{
    // Also reached by plain moves, which can shift the origin within a pixel; prepare returns at
    // once if the grid still fits.
    if (owner.isShowing())
        prepare (estimatedScale());
}

void ScreenLayerCache::componentParentHierarchyChanged (juce::Component&)
{
    if (owner.isShowing())
        prepare (estimatedScale());
}
} // namespace kelvo
