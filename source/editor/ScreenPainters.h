#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelvo
{
// The layers of a dark display screen, painted back to front around its content: the background
// first, then the content, then the glass, the inner shadow and the border. Each takes the
// screen's bounds and its corner size.

/** The screen's face, darkened along its top edge. */
void drawScreenBackground (juce::Graphics& g, juce::Rectangle<float> bounds, float corner);

/** A faint reflection over the upper part and the left, scan lines and a darkening towards the corners. */
void drawScreenGlass (juce::Graphics& g, juce::Rectangle<float> bounds, float corner);

/** The shadow the surrounding panel casts into the screen, deepest at the top; depth scales its size. */
void drawScreenShadow (juce::Graphics& g, juce::Rectangle<float> bounds, float corner, float depth);

/** A rim in the given colour fading to black at the bottom, with a thin light catching its lower lip. */
void drawScreenBorder (juce::Graphics& g, juce::Rectangle<float> bounds, float corner, juce::Colour colour);
} // namespace kelvo
