#include "controls/StaticLayerCache.h"

#include <cmath>

namespace kelvo
{
namespace
{
    // Room around the area for glows and anti-aliased edges that spill over it, in owner units.
    constexpr float margin = 4.0f;
    constexpr int largestSide = 4096;
} // namespace

StaticLayerCache::StaticLayerCache (juce::Component& ownerToRepaint, Painter painterToUse)
    : owner (ownerToRepaint)
    , painter (std::move (painterToUse))
{
}

StaticLayerCache::~StaticLayerCache()
{
    cancelPendingUpdate();
}

juce::Rectangle<float> StaticLayerCache::coverage (const Key& key) noexcept
{
    // Starts on a whole physical pixel of the owner, so that image pixels fall on physical pixels.
    const auto area = key.area.expanded (margin);
    const auto x = std::floor (area.getX() * key.scale) / key.scale;
    const auto y = std::floor (area.getY() * key.scale) / key.scale;
    return area.withLeft (x).withTop (y);
}

bool StaticLayerCache::isReadyFor (juce::Rectangle<float> area, float physicalScale) const noexcept
{
    return image.isValid() && imageKey == Key{ area, physicalScale };
}

void StaticLayerCache::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (painter == nullptr || area.isEmpty())
        return;

    const Key key{ area, g.getInternalContext().getPhysicalPixelScaleFactor() };
    if (image.isValid() && imageKey == key)
    {
        // One image pixel per physical pixel: the draw is a plain blit wherever the owner sits on whole
        // physical pixels.
        const auto covered = coverage (key);
        g.drawImageTransformed (
            image, juce::AffineTransform::scale (1.0f / key.scale).translated (covered.getPosition()));
        return;
    }

    painter (g, area);

    if (!(wantedKey == key))
    {
        wantedKey = key;
        triggerAsyncUpdate();
    }
}

void StaticLayerCache::invalidate()
{
    image = {};
    imageKey = wantedKey = {};
    cancelPendingUpdate();
}

void StaticLayerCache::handleAsyncUpdate()
{
    const auto key = wantedKey;
    const auto covered = coverage (key);
    const auto width = (int) std::ceil (covered.getWidth() * key.scale);
    const auto height = (int) std::ceil (covered.getHeight() * key.scale);
    if (painter == nullptr || !(key.scale > 0.0f) || width <= 0 || height <= 0 || width > largestSide ||
        height > largestSide)
        return;

    juce::Image rendered (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (rendered);
        g.addTransform (
            juce::AffineTransform::translation (-covered.getX(), -covered.getY()).scaled (key.scale));
        painter (g, key.area);
    }

    image = std::move (rendered);
    imageKey = key;
    owner.repaint (covered.getSmallestIntegerContainer());
}
} // namespace kelvo
