#include "Photos.h"

#include <gtest/gtest.h>

namespace
{
// The committed photographs are the generator's output; regenerating them must give
// the same bytes, or every run would churn the repository. Small sizes keep it quick.
TEST (ThemeArtGenerator, SameInputsGiveIdenticalPngBytes)
{
    struct Case
    {
        const char* name;
        juce::Image (*render)();
    };

    const Case cases[]{
        { "panel", [] { return artgen::renderPanelTexture (96, 80); } },
        { "natural orb", [] { return artgen::renderOrb (72, artgen::OrbStyle::naturalAmber); } },
        { "cast orb", [] { return artgen::renderOrb (48, artgen::OrbStyle::castHoney); } },
        { "emblem", [] { return artgen::renderAmberGlyph (64, 68, artgen::Glyph::v); } },
        { "gemstones", [] { return artgen::renderGemstoneStrip (40); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto first = artgen::encodePng (c.render());
        const auto second = artgen::encodePng (c.render());
        ASSERT_GT (first.getSize(), 100u);
        EXPECT_EQ (first, second);
    }
}

TEST (ThemeArtGenerator, SeedChangesThePixels)
{
    EXPECT_NE (artgen::encodePng (artgen::renderPanelTexture (64, 64, 1)),
               artgen::encodePng (artgen::renderPanelTexture (64, 64, 2)));
}

TEST (ThemeArtGenerator, OrbIsOpaqueInsideAndClearOutside)
{
    const auto orb = artgen::renderOrb (120, artgen::OrbStyle::naturalAmber);
    ASSERT_TRUE (orb.hasAlphaChannel());
    EXPECT_EQ (orb.getPixelAt (60, 60).getAlpha(), 255);
    EXPECT_EQ (orb.getPixelAt (1, 1).getAlpha(), 0);
    // Amber: red over green over blue at the centre.
    const auto centre = orb.getPixelAt (60, 60);
    EXPECT_GT (centre.getRed(), centre.getGreen());
    EXPECT_GT (centre.getGreen(), centre.getBlue());
}
} // namespace
