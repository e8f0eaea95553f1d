#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelvo
{
/** A small LED set in a socket: a shadowed recess with a lit lower rim and, when brightness is above
    zero, a glowing core of `colour` with a halo (2.1 radii wide, or 3.6 with largeGlow).
    `radius` is the socket's radius; brightness is clamped to 0...1. */
void drawLedDot (juce::Graphics& g, juce::Point<float> centre, float radius, float brightness, bool largeGlow,
                 juce::Colour colour);
} // namespace kelvo
