#pragma once

#include "editor/CarvedLayer.h"

// The soft dark shadow and warm amber light spill the logo's emblem throws on the panel
// below itself, as a layer at 8 pixels per design unit. Neither covers the emblem's own
// opaque pixels.
void renderEmblemLight (CarvedLayer&, const juce::Image& emblem, juce::Rectangle<float> target);

// A separable Gaussian blur of a W x H float field with sigma in pixels; values beyond the
// field contribute nothing.
std::vector<float> gaussianBlur (const std::vector<float>& field, int width, int height, float sigmaPixels);
