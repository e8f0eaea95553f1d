/*
 * Stacks shadow, cup, bezel and rim from the back to the front and sets an LED dot on top, all at
 * fixed sizes about the centre.
 */
#include "controls/LedSocket.h"

#include "controls/LedDot.h"

namespace kelvo
{
void drawLedSocket (juce::Graphics& g, juce::Point<float> c, float level, juce::Colour colour)
{
    const juce::Graphics::ScopedSaveState saved (g);

    g.setColour (juce::Colours::black.withAlpha (0.25f));
    // Centred 0.55 below the cup, so the shadow shows mostly underneath.
    g.fillEllipse (c.x - 8.3f, c.y - 7.75f, 16.6f, 16.6f);

    g.setColour (juce::Colour (0xff101416));
    g.fillEllipse (c.x - 8.0f, c.y - 8.0f, 16.0f, 16.0f);

    juce::ColourGradient bezel (juce::Colour (0xff292d30), c.x, c.y - 8.0f, juce::Colour (0xff1b1e20), c.x,
                                c.y + 8.0f, false);
    bezel.addColour (0.45, juce::Colour (0xff222629));
    g.setGradientFill (bezel);
    g.fillEllipse (c.x - 7.45f, c.y - 7.45f, 14.9f, 14.9f);

    juce::ColourGradient rim (juce::Colour (0xffa2afb6).withAlpha (0.15f), c.x, c.y - 7.8f,
                              juce::Colours::black.withAlpha (0.5f), c.x, c.y + 7.8f, false);
    rim.addColour (0.75, juce::Colour (0xff8b999f).withAlpha (0.07f));
    g.setGradientFill (rim);
    g.drawEllipse (c.x - 7.8f, c.y - 7.8f, 15.6f, 15.6f, 0.45f);

    // With radius 3.6 the small halo reaches 7.56 units, just over the bezel's edge at 7.45 but
    // inside the cup's 8.
    drawLedDot (g, c, 3.6f, level, false, colour);
}
} // namespace kelvo
