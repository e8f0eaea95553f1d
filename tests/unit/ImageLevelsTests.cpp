/*
 * Checks a chain of ever smaller copies of an image, from which drawing takes the smallest one
 * that is still wide enough. The tests cover the sizes in the chain and the choice between them,
 * the colour averaging of one halving step, and an image that is not valid.
 */
#include "controls/ImageLevels.h"

#include <gtest/gtest.h>

namespace
{
juce::Image filled (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics (image).fillAll (colour);
    return image;
}

TEST (ImageLevels, HalvesDownToTheSmallestSideAndPicksTheLevelNearestAboveAWidth)
{
    // The 8 is the smallest shorter side a level may have. Odd sizes round down when halved, as
    // 303 to 151.
    const kelvo::ImageLevels levels (filled (606, 342, juce::Colours::grey), 8);

    struct Case
    {
        float physicalWidth;
        int expectedWidth;
    };

    // 606, 303, 151, 75, 37, 18 (shorter sides 342 ... 10; the next would be 5).
    for (const auto [width, expected] :
         { Case{ 1000.0f, 606 }, Case{ 606.0f, 606 }, Case{ 303.5f, 606 }, Case{ 303.0f, 303 },
           Case{ 40.0f, 75 }, Case{ 22.8f, 37 }, Case{ 18.0f, 18 }, Case{ 1.0f, 18 } })
        EXPECT_EQ (levels.forWidth (width).getWidth(), expected) << width;
}

TEST (ImageLevels, AveragesEachTwoByTwoBlockInPremultipliedColour)
{
    // An opaque white pixel and three transparent ones make a quarter-covered white, not a grey.
    juce::Image source (juce::Image::ARGB, 4, 2, true, juce::SoftwareImageType());
    source.setPixelAt (0, 0, juce::Colours::white);
    source.setPixelAt (2, 0, juce::Colour (0xff204060));
    source.setPixelAt (3, 0, juce::Colour (0xff204060));
    source.setPixelAt (2, 1, juce::Colour (0xff204060));
    source.setPixelAt (3, 1, juce::Colour (0xff204060));

    const auto half = kelvo::ImageLevels::halved (source);
    ASSERT_EQ (half.getWidth(), 2);
    ASSERT_EQ (half.getHeight(), 1);

    const auto quarterWhite = half.getPixelAt (0, 0);
    // One opaque pixel in four gives 255 / 4, about 64.
    EXPECT_NEAR (quarterWhite.getAlpha(), 64, 1);
    EXPECT_GE (quarterWhite.getRed(), 250) << "seen through its alpha it is still white";
    // Four equal opaque pixels must average to exactly themselves, with no rounding loss and
    // nothing taken from the neighbouring block.
    EXPECT_EQ (half.getPixelAt (1, 0).getARGB(), 0xff204060u);
}

TEST (ImageLevels, AnInvalidImageHasNoLevelsAndDrawsNothing)
{
    const kelvo::ImageLevels none{ juce::Image() };
    EXPECT_FALSE (none.isValid());
    EXPECT_FALSE (none.forWidth (10.0f).isValid());

    auto canvas = filled (8, 8, juce::Colours::transparentBlack);
    juce::Graphics g (canvas);
    none.drawInto (g, { 0.0f, 0.0f, 8.0f, 8.0f });
    EXPECT_EQ (canvas.getPixelAt (4, 4).getAlpha(), 0);
}
} // namespace
