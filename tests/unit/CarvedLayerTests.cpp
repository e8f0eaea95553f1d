/*
 * Renders small known inputs through renderCarvedLayer, chamferDistanceTransform, gaussianBlur and
 * renderEmblemLight and checks single pixels or cells of the results. The carved-layer tests share
 * one bar-shaped path and a single-colour texture: carved() renders them, at() finds the pixel
 * under a point in design units, and expectFloor() compares it with a computed colour. A layer's x
 * and y place its image in design units, so they are subtracted from a point before it is scaled
 * to pixels.
 */
#include "editor/CarvedLayer.h"
#include "editor/EmblemLight.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float unit = CarvedLayer::pixelsPerUnit;
const juce::Colour textureColour (60, 72, 84);

// One flat colour makes the expected floor independent of where the texture is sampled.
juce::Image flatTexture()
{
    juce::Image texture (juce::Image::RGB, 64, 64, false, juce::SoftwareImageType());
    texture.clear (texture.getBounds(), textureColour);
    return texture;
}

// A 20 x 6 bar: its left edge lies in the plain part, its right edge in the bold part.
juce::Path bar()
{
    juce::Path p;
    p.addRectangle (100.0f, 200.0f, 20.0f, 6.0f);
    return p;
}

CarvedLayer carved (bool boldRight)
{
    CarvedLayer layer;
    renderCarvedLayer (layer, bar(), flatTexture(), { 0.0f, 0.0f, 495.0f, 457.0f }, boldRight);
    return layer;
}

// floor() keeps a point just left of or above the layer at a negative index, where a bare cast
// would round -0.4 to pixel 0.
juce::Colour at (const CarvedLayer& layer, float x, float y)
{
    return layer.image.getPixelAt ((int) std::floor ((x - layer.x) * unit),
                                   (int) std::floor ((y - layer.y) * unit));
}

// The pixel row's centre in design units, for the floor grain.
float rowCentre (const CarvedLayer& layer, float y)
{
    return (std::floor ((y - layer.y) * unit) + 0.5f) / unit + layer.y;
}

void expectFloor (const CarvedLayer& layer, float x, float y, float gain)
{
    // The grain depends on y alone and must be taken at the pixel's centre: at 8 pixels per unit,
    // y = 203.5 falls in row 40, whose centre is 203.5625. Those 0.0625 units shift the sine by
    // about 3.6 radians, enough to turn its sign.
    const auto grain = std::sin (57.0f * rowCentre (layer, y)) * 0.003f;
    const auto c = at (layer, x, y);
    EXPECT_EQ (c.getAlpha(), 255);
    for (const auto& [got, texture] : { std::pair{ c.getFloatRed(), textureColour.getFloatRed() },
                                        std::pair{ c.getFloatGreen(), textureColour.getFloatGreen() },
                                        std::pair{ c.getFloatBlue(), textureColour.getFloatBlue() } })
        EXPECT_NEAR (got, juce::jlimit (0.0f, 1.0f, texture * gain + grain), 1.0f / 255.0f)
            << "at " << x << ", " << y;
}

TEST (CarvedLayer, CoversTheShapeWithAMarginAndLeavesItsBorderAndFarOutsideTransparent)
{
    const auto layer = carved (false);
    ASSERT_TRUE (layer.image.isValid());
    // The margin is 1.5 units on each side: 100 - 1.5 = 98.5, and 20 + 2 * 1.5 = 23 units across.
    EXPECT_FLOAT_EQ (layer.x, 98.5f);
    EXPECT_FLOAT_EQ (layer.y, 198.5f);
    EXPECT_EQ (layer.image.getWidth(), (int) std::ceil (23.0f * unit));
    EXPECT_EQ (layer.image.getHeight(), (int) std::ceil (9.0f * unit));

    const auto w = layer.image.getWidth(), h = layer.image.getHeight();
    for (int x = 0; x < w; ++x)
        ASSERT_EQ (layer.image.getPixelAt (x, 0).getAlpha() + layer.image.getPixelAt (x, h - 1).getAlpha(),
                   0);
    for (int y = 0; y < h; ++y)
        ASSERT_EQ (layer.image.getPixelAt (0, y).getAlpha() + layer.image.getPixelAt (w - 1, y).getAlpha(),
                   0);

    // Beyond the lip (0.55 outside the edge) the panel shows through; inside it the lip fades in.
    EXPECT_EQ (at (layer, 110.0f, 199.3f).getAlpha(), 0);
    EXPECT_EQ (at (layer, 99.3f, 203.0f).getAlpha(), 0);
    EXPECT_GT (at (layer, 110.0f, 199.85f).getAlpha(), 0);
}

TEST (CarvedLayer, FlatFloorIsTheTextureBrightenedAndTheBoldPartMoreSo)
{
    const auto plain = carved (false), bold = carved (true);

    // 62 percent of the bar's width is x = 112.4, so 105 and 116 lie on either side of the split.
    // y = 203.5 is 2.5 units from the nearest long edge, well clear of the walls.
    expectFloor (plain, 105.0f, 203.5f, 1.75f);
    expectFloor (plain, 116.0f, 203.5f, 1.75f);
    expectFloor (bold, 105.0f, 203.5f, 1.75f);
    expectFloor (bold, 116.0f, 203.5f, 2.35f);
}

TEST (CarvedLayer, OnlyThePartRightOf62PercentIsThickenedAndCutWithTheNarrowWall)
{
    const auto plain = carved (false), bold = carved (true);

    // Two pixels (0.25) inside a side edge: still on the wide 0.32 wall, but already on the
    // floor with the narrow 0.2 wall (more so as the bold part also grows by 0.14).
    const auto onWall = [] (juce::Colour c, float floorGain)
    { return c.getFloatBlue() < textureColour.getFloatBlue() * floorGain - 0.02f; };

    EXPECT_TRUE (onWall (at (plain, 100.15f, 203.0f), 1.75f));
    EXPECT_TRUE (onWall (at (bold, 100.15f, 203.0f), 1.75f)) << "the left end keeps the wide wall";
    EXPECT_TRUE (onWall (at (plain, 119.85f, 203.0f), 1.75f));
    // This pixel's centre, 119.8125, is 0.19 inside the bar's own edge but about 0.33 inside the
    // edge once it has grown by 0.14, and so past the 0.2 wall.
    expectFloor (bold, 119.85f, 203.0f, 2.35f);

    // Thickened on the right only: the lip there reaches one pixel further out.
    EXPECT_GT (at (bold, 120.55f, 203.0f).getAlpha(), 0);
    // The pixel's centre, 120.5625, is just past the plain lip's end at 120.55 but within the
    // thickened one's at 120.69.
    EXPECT_EQ (at (plain, 120.55f, 203.0f).getAlpha(), 0);
    EXPECT_EQ (at (bold, 99.45f, 203.0f).getAlpha(), 0);
    EXPECT_GT (at (bold, 99.55f, 203.0f).getAlpha(), 0);
}

TEST (CarvedLayer, NothingIsRenderedWithoutAShapeOrATexture)
{
    CarvedLayer layer;
    renderCarvedLayer (layer, {}, flatTexture(), { 0.0f, 0.0f, 495.0f, 457.0f }, false);
    EXPECT_FALSE (layer.image.isValid());

    layer = carved (false);
    renderCarvedLayer (layer, bar(), juce::Image(), { 0.0f, 0.0f, 495.0f, 457.0f }, false);
    EXPECT_FALSE (layer.image.isValid()) << "a failed texture clears an earlier layer";
}

TEST (ChamferDistance, CountsStraightAndDiagonalSteps)
{
    constexpr int w = 7, h = 5;
    std::vector<float> field ((size_t) (w * h), 10000.0f);
    field[2 * w + 3] = 0.0f;
    chamferDistanceTransform (field, w, h);

    const auto d = [&] (int x, int y) { return field[(size_t) (y * w + x)]; };
    EXPECT_FLOAT_EQ (d (3, 2), 0.0f);
    EXPECT_FLOAT_EQ (d (4, 2), 1.0f);
    EXPECT_FLOAT_EQ (d (3, 0), 2.0f);
    EXPECT_FLOAT_EQ (d (4, 3), 1.414214f);
    // Three columns and two rows away: two diagonal steps and one straight one, about 3.83, where
    // the true straight-line distance would be about 3.61.
    EXPECT_FLOAT_EQ (d (6, 4), 2.0f * 1.414214f + 1.0f);
    EXPECT_FLOAT_EQ (d (0, 2), 3.0f);
}

TEST (EmblemLight, LiesUnderTheEmblemButNeverOnItsOpaquePixels)
{
    juce::Image emblem (juce::Image::ARGB, 40, 40, true, juce::SoftwareImageType());
    emblem.clear ({ 0, 0, 40, 40 }, juce::Colours::orange);
    const juce::Rectangle<float> target{ 50.0f, 10.0f, 20.0f, 20.0f };

    CarvedLayer light;
    renderEmblemLight (light, emblem, target);
    ASSERT_TRUE (light.image.isValid());
    EXPECT_FLOAT_EQ (light.x, 45.5f);
    EXPECT_FLOAT_EQ (light.width, 29.0f);

    const auto pixel = [&] (float x, float y)
    { return light.image.getPixelAt ((int) ((x - light.x) * unit), (int) ((y - light.y) * unit)); };

    for (float y = 10.5f; y < 29.5f; y += 1.0f)
        for (float x = 50.5f; x < 69.5f; x += 1.0f)
            ASSERT_EQ (pixel (x, y).getAlpha(), 0) << x << ", " << y;

    EXPECT_GT (pixel (60.0f, 31.0f).getAlpha(), 20) << "shadow below the emblem";
    // Both points are one unit outside the emblem, above its top at 10 and below its bottom at 30,
    // so the difference comes from direction and not from distance.
    EXPECT_LT (pixel (60.0f, 9.0f).getAlpha(), pixel (60.0f, 31.0f).getAlpha())
        << "the light comes from above";

    renderEmblemLight (light, juce::Image(), target);
    EXPECT_FALSE (light.image.isValid());
}

TEST (EmblemLight, BlurKeepsAFlatFieldFlatAwayFromItsEdges)
{
    constexpr int w = 60, h = 40;
    const std::vector<float> ones ((size_t) (w * h), 1.0f);
    const auto blurred = gaussianBlur (ones, w, h, 3.0f);
    // The middle cell is at least 19 cells from the border, out of reach of a blur of 3. The
    // corner has roughly a quarter of its neighbourhood inside the field, and making up for the
    // rest would bring it back to 1.
    EXPECT_NEAR (blurred[(size_t) (20 * w + 30)], 1.0f, 1.0e-5f);
    EXPECT_LT (blurred[0], 0.5f) << "nothing comes in from beyond the edges";
}
} // namespace
