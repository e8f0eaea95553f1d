#pragma once

#include "editor/CarvedLayer.h"

// The product wordmark engraved at the bottom of the panel.
namespace wordmark
{
inline const juce::Rectangle<float> fitArea{ 197.5f, 439.0f, 100.0f, 12.0f };
inline const juce::Point<float> centre{ 247.5f, 445.0f };
inline const juce::Rectangle<int> paintArea{ 190, 432, 115, 25 };

// The wordmark outline fitted, proportions kept, into fitArea and centred on `centre`.
juce::Path placedOutline();

// The carved layer when it has an image; otherwise the outline engraved with vector fills.
void draw (juce::Graphics&, const CarvedLayer& carved);
void drawEngraved (juce::Graphics&, const juce::Path& outline);
} // namespace wordmark
