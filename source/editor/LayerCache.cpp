#include "editor/LayerCache.h"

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

    const juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / s).translated (
                                       (float) pixelBounds.getX() / s, (float) pixelBounds.getY() / s));
    return true;
}
