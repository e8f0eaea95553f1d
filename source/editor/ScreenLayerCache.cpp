#include "editor/ScreenLayerCache.h"

#include <cmath>

namespace kelvo
{
ScreenLayerCache::ScreenLayerCache (juce::Component& ownerToDraw, int numLayers, LayerPainter painterToUse)
    : owner (ownerToDraw)
    , painter (std::move (painterToUse))
    , layers ((size_t) numLayers)
{
    owner.addComponentListener (this);
}

ScreenLayerCache::~ScreenLayerCache()
{
    cancelPendingUpdate();
    owner.removeComponentListener (this);
}

bool ScreenLayerCache::holds (float physicalScale) const noexcept
{
    return scale > 0.0f && std::abs (physicalScale - scale) < 1.0e-4f && size == owner.getLocalBounds();
}

void ScreenLayerCache::prepare (float physicalScale)
{
    if (physicalScale <= 0.0f || owner.getLocalBounds().isEmpty() || holds (physicalScale))
        return;

    size = owner.getLocalBounds();
    scale = physicalScale;

    const auto width = (int) std::ceil ((float) size.getWidth() * scale);
    const auto height = (int) std::ceil ((float) size.getHeight() * scale);

    for (size_t i = 0; i < layers.size(); ++i)
    {
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        painter (g, (int) i);
        layers[i] = std::move (image);
    }
}

void ScreenLayerCache::draw (juce::Graphics& g, int index)
{
    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (!holds (physicalScale))
    {
        painter (g, index);
        wantedScale = physicalScale;
        triggerAsyncUpdate();
        return;
    }

    // An image is drawn at the current colour's opacity, which the caller may have left at anything.
    g.setOpacity (1.0f);
    g.drawImageTransformed (layers[(size_t) index], juce::AffineTransform::scale (1.0f / scale));
}

void ScreenLayerCache::handleAsyncUpdate()
{
    if (!holds (wantedScale))
    {
        prepare (wantedScale);
        owner.repaint();
    }
}

float ScreenLayerCache::estimatedScale() const
{
    auto estimate = juce::Component::getApproximateScaleFactorForComponent (&owner);
    if (const auto* peer = owner.getPeer())
        estimate *= (float) peer->getPlatformScaleFactor();
    return estimate;
}

void ScreenLayerCache::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized && owner.isShowing())
        prepare (estimatedScale());
}

void ScreenLayerCache::componentParentHierarchyChanged (juce::Component&)
{
    if (owner.isShowing())
        prepare (estimatedScale());
}
} // namespace kelvo
