#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelvo
{
/** An LED in a round metal socket, 16 units across, about `centre`: a dark cup with a graded bezel
    and a rim lit from above, and the LED dot inside it glowing in `colour` by `level` (0...1). */
void drawLedSocket (juce::Graphics& g, juce::Point<float> centre, float level, juce::Colour colour);
} // namespace kelvo
