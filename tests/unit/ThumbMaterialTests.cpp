#include "controls/ThumbMaterial.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using kelvo::ThumbOrientation;

struct ThumbCase
{
    ThumbOrientation orientation;
    int width, height;
    juce::Point<int> centre;      // on the flat top, away from the groove
    juce::Point<int> grooveFloor; // the groove's darkest line, at the thumb's middle across
};

class ThumbMaterial : public ::testing::TestWithParam<ThumbCase>
{
};

// The groove sits 0.035 units (6 pixels) towards the top or left of the middle.
const ThumbCase thumbCases[] = {
    { ThumbOrientation::vertical, 342, 606, { 171, 240 }, { 171, 297 } },
    { ThumbOrientation::horizontal, 606, 342, { 240, 171 }, { 297, 171 } },
};

TEST_P (ThumbMaterial, IsACapsuleWithADarkerGrooveAcrossItsMiddle)
{
    const auto& c = GetParam();
    const auto& image = kelvo::getThumbMaterial (c.orientation);

    ASSERT_EQ (image.getWidth(), c.width);
    ASSERT_EQ (image.getHeight(), c.height);

    // Outside the capsule's rounded ends everything is transparent; its middle is opaque.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (c.width - 1, c.height - 1).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (c.centre.x, c.centre.y).getAlpha(), 255);

    const auto top = image.getPixelAt (c.centre.x, c.centre.y);
    const auto floor = image.getPixelAt (c.grooveFloor.x, c.grooveFloor.y);
    EXPECT_LT (floor.getRed(), top.getRed());

    // A dark graphite grey with a faint cool cast: green and blue one level above red.
    EXPECT_GT (top.getRed(), 20);
    EXPECT_LT (top.getRed(), 60);
    EXPECT_EQ (top.getGreen(), top.getRed() + 1);
    EXPECT_EQ (top.getBlue(), top.getRed() + 1);
}

TEST_P (ThumbMaterial, IsRenderedOnceAndTheSameEveryTime)
{
    const auto& c = GetParam();
    const auto& shared = kelvo::getThumbMaterial (c.orientation);
    EXPECT_EQ (&shared, &kelvo::getThumbMaterial (c.orientation));

    const auto fresh = kelvo::renderThumbMaterial (c.orientation);
    const juce::Image::BitmapData a (shared, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (fresh, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < c.height; ++y)
        ASSERT_EQ (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) c.width * 4), 0)
            << "row " << y;
}

INSTANTIATE_TEST_SUITE_P (BothOrientations, ThumbMaterial, ::testing::ValuesIn (thumbCases));
} // namespace
