/*
 * Draws a single LED dot into a small transparent image and judges it by the pixels left behind:
 * the colour at the centre shows whether the core is lit, and the outermost inked column shows how
 * far the glow spreads. Each call paints a fresh image, so no state passes between tests.
 */
#include "controls/LedDot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr juce::uint32 ledAmber = 0xffffad36;

juce::Image dot (float radius, float brightness, bool largeGlow, juce::uint32 colour = ledAmber)
{
    // The image has to start cleared because reach() counts any alpha above zero as ink. With the
    // centre at 20, a glow can reach 19 columns before the edge cuts it off.
    juce::Image image (juce::Image::ARGB, 40, 40, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    kelvo::drawLedDot (g, { 20.0f, 20.0f }, radius, brightness, largeGlow, juce::Colour (colour));
    return image;
}

/** Rightmost column of row 20 with any ink: how far the dot and its glow reach. */
int reach (const juce::Image& image)
{
    for (int x = image.getWidth() - 1; x >= 0; --x)
        if (image.getPixelAt (x, 20).getAlpha() > 0)
            return x - 20;
    return -1;
}

TEST (LedDot, UnlitDotIsAColourlessSocket)
{
    const auto image = dot (4.0f, 0.0f, false);
    const auto centre = image.getPixelAt (20, 20);
    EXPECT_GT (centre.getAlpha(), 0) << "the socket is drawn";
    EXPECT_LT (centre.getBrightness(), 0.1f) << "and nothing lights it";
    EXPECT_LE (reach (image), 5);
}

TEST (LedDot, BrightnessLightsTheCoreAndTheGlowReachesFurtherWhenLarge)
{
    struct Case
    {
        float brightness;
        bool large;
        int minReach, maxReach;
    };

    // The small and large ranges do not overlap, so one glow cannot pass for the other. Brightness
    // 2.5 keeps the limits of 1.0, as overdriving must not widen the glow.
    for (const auto& c : { Case{ 1.0f, false, 6, 9 }, Case{ 1.0f, true, 11, 15 }, Case{ 2.5f, false, 6, 9 } })
    {
        SCOPED_TRACE (juce::String (c.brightness) + (c.large ? " large" : " small"));
        const auto image = dot (4.0f, c.brightness, c.large);
        const auto centre = image.getPixelAt (20, 20);
        EXPECT_GT (centre.getBrightness(), 0.9f);
        EXPECT_GT (centre.getRed(), centre.getBlue()) << "amber, not white";
        const auto r = reach (image);
        EXPECT_GE (r, c.minReach);
        EXPECT_LE (r, c.maxReach);
    }
}

TEST (LedDot, DegenerateInputDrawsNothingOrOnlyTheSocket)
{
    const auto isEmpty = [] (const juce::Image& image) { return reach (image) < 0; };
    EXPECT_TRUE (isEmpty (dot (0.0f, 1.0f, true)));
    EXPECT_TRUE (isEmpty (dot (-2.0f, 1.0f, false)));
    // NaN compares false with everything, so a plain radius <= 0 check would let it through.
    EXPECT_TRUE (isEmpty (dot (std::nanf (""), 1.0f, false)));
    EXPECT_EQ (reach (dot (4.0f, std::nanf (""), true)), reach (dot (4.0f, 0.0f, true)));
}

TEST (LedDot, OtherColoursTintTheirOwnCore)
{
    const auto centre = dot (4.0f, 1.0f, false, 0xff42b9ff).getPixelAt (20, 20);
    EXPECT_GT (centre.getBlue(), centre.getRed());
}
} // namespace
