/*
 * Checks how a logo is assembled from embedded assets: SVG outlines are parsed and sorted by
 * class, transform lists are turned into affine transforms, and the parts are composed into a
 * picture with separate carved-letter and light layers. The sources are loaded once and shared by
 * reference; tests that need a broken asset copy them and replace a single field. That separates
 * the assets the logo can do without, the emblem and the texture, from those whose loss leaves no
 * picture at all.
 */
#include "editor/LogoArt.h"
#include "theme/Resources.h"

#include <gtest/gtest.h>

namespace
{
juce::Image texture()
{
    static const auto image = kelvo::theme::loadImage (kelvo::theme::Graphic::panelTexture);
    return image;
}

const LogoSources& embedded()
{
    // Built on first use and kept for later tests. Callers get a const reference and must copy
    // before changing a field, or one test's damage would reach the others.
    static const auto sources = LogoSources::embedded (texture());
    return sources;
}

bool anyOpaque (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 128)
                return true;
    return false;
}

TEST (BannerOutlines, CollectsPathsByClassWithTheirOwnTransformsOnly)
{
    // Class st1 paths become separate letters and st2 paths merge into one ornament, while st3 and
    // the rect are skipped, the rect despite its st1 class. The group's shift of 100 is not
    // applied: the second letter stays at x 20, not 120. The ornament spans x 40 to 70 and y 0 to
    // 20, the union of its two paths.
    const auto xml = juce::parseXML (R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 38">
        <path class="st1" d="M0 0L10 0L10 10Z"/>
        <g transform="translate(100,0)">
          <path class="st1" transform="translate(20,5)" d="M0 0L4 0L4 4Z"/>
          <path class="st2" d="M40 0L50 0L50 20Z"/>
        </g>
        <path class="st3" d="M0 0L90 0L90 90Z"/>
        <rect class="st1" x="0" y="0" width="150" height="30"/>
        <path class="st2" d="M60 2L70 2L70 4Z"/>
      </svg>)svg");
    ASSERT_NE (xml, nullptr);

    const auto banner = BannerOutlines::parse (*xml);
    ASSERT_EQ (banner.letters.size(), 2u);
    EXPECT_EQ (banner.letters[0].getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f));
    EXPECT_EQ (banner.letters[1].getBounds(), juce::Rectangle<float> (20.0f, 5.0f, 4.0f, 4.0f));
    EXPECT_EQ (banner.ornament.getBounds(), juce::Rectangle<float> (40.0f, 0.0f, 30.0f, 20.0f));
}

TEST (BannerOutlines, ReadsSvgTransformLists)
{
    struct Case
    {
        const char* text;
        juce::Point<float> from, to;
    };

    // Lists apply from right to left, as in SVG: for "translate(10) scale(2)" the point (1, 1) is
    // first scaled to (2, 2) and then moved to (12, 2). A missing second number means 0 for
    // translate and the same factor for scale. Empty or unknown text gives the identity.
    for (const auto& [text, from, to] : { Case{ "", { 1.0f, 2.0f }, { 1.0f, 2.0f } },
                                          Case{ "translate(10,5)", { 1.0f, 1.0f }, { 11.0f, 6.0f } },
                                          Case{ "translate(10) scale(2)", { 1.0f, 1.0f }, { 12.0f, 2.0f } },
                                          Case{ "scale(2,3)", { 1.0f, 1.0f }, { 2.0f, 3.0f } },
                                          Case{ "matrix(1 0 0 1 3 4)", { 1.0f, 1.0f }, { 4.0f, 5.0f } },
                                          Case{ "rotate(90)", { 1.0f, 0.0f }, { 0.0f, 1.0f } },
                                          Case{ "nonsense", { 1.0f, 1.0f }, { 1.0f, 1.0f } } })
    {
        const auto got = from.transformedBy (parseSvgTransform (text));
        // A tolerance is needed because a rotation goes through sine and cosine, which do not give
        // an exact 0 at 90 degrees.
        EXPECT_NEAR (got.x, to.x, 1.0e-5f) << text;
        EXPECT_NEAR (got.y, to.y, 1.0e-5f) << text;
    }
}

TEST (LogoArt, BuildsTheCarvedLettersTheEmblemAndItsLightFromTheEmbeddedArt)
{
    const auto logo = buildLogoArt (embedded());
    ASSERT_TRUE (logo.picture.isValid());
    EXPECT_TRUE (logo.carvedLetters.image.isValid());
    EXPECT_TRUE (logo.emblemLight.image.isValid());
    EXPECT_TRUE (anyOpaque (logo.picture));

    // The banner fits the logo area left-aligned; the lettering starts 5.61333 after the wordmark.
    const auto placed = logo.bannerBounds.transformedBy (logo.bannerToDesign());
    EXPECT_NEAR (placed.getX(), LogoArt::logoArea.getX(), 1.0e-3f);
    EXPECT_LE (placed.getRight(), LogoArt::logoArea.getRight() + 1.0e-3f);
    // The lettering starts at x 114 before it is shifted. If the wordmark ended at 100, the shift
    // would be -8.38667, putting the start at 105.61333.
    EXPECT_NEAR (114.0f + logo.letteringShift - logo.wordRight, 5.61333f, 1.0e-4f);
    // Compares the real outline as well, since the line above would hold even if the lettering's
    // path began further left than 114.
    EXPECT_GE (logo.letteringB.getBounds().getX() + logo.letteringShift, logo.wordRight);

    // The carved letters end where lettering B ends: the banner's small lettering right of x 80
    // is never carved, so nothing widens the layer beyond it.
    const auto lettersRight = logo.carvedLetters.x + logo.carvedLetters.width - 1.5f;
    // The 1.5 taken off above is the margin by which the layer reaches beyond the letters on the
    // right.
    EXPECT_NEAR (lettersRight, logo.letteringB.getBounds().getRight() + logo.letteringShift, 0.01f);
}

TEST (LogoArt, FallsBackWhenAnAssetFails)
{
    // Emblem and texture are optional. Without the emblem its light layer goes too and a gemstone
    // is drawn in its place; without the texture only the carved letters are lost.
    auto noEmblem = embedded();
    noEmblem.emblem = {};
    const auto gemstone = buildLogoArt (noEmblem);
    EXPECT_TRUE (gemstone.picture.isValid());
    EXPECT_FALSE (gemstone.emblemLight.image.isValid());
    EXPECT_TRUE (anyOpaque (gemstone.picture)) << "the keyed gemstone stands in for the emblem";

    auto noTexture = embedded();
    noTexture.panelTexture = {};
    const auto untextured = buildLogoArt (noTexture);
    EXPECT_TRUE (untextured.picture.isValid());
    EXPECT_FALSE (untextured.carvedLetters.image.isValid());
    EXPECT_TRUE (untextured.emblemLight.image.isValid());

    // The gemstone sheet must be readable even when the emblem makes it unneeded.
    auto noGemstones = embedded();
    noGemstones.gemstonesPng = {};
    EXPECT_FALSE (buildLogoArt (noGemstones).picture.isValid());

    auto corruptGemstones = embedded();
    const char garbage[] = "not a png at all";
    // Data that is present but cannot be decoded must fail like empty data, with the emblem there
    // or not.
    corruptGemstones.gemstonesPng = { garbage, (int) sizeof (garbage) };
    EXPECT_FALSE (buildLogoArt (corruptGemstones).picture.isValid());
    corruptGemstones.emblem = {};
    EXPECT_FALSE (buildLogoArt (corruptGemstones).picture.isValid());

    auto unreadable = embedded();
    unreadable.bannerSvg = "<svg";
    EXPECT_FALSE (buildLogoArt (unreadable).picture.isValid());

    auto noOrnament = embedded();
    // Renaming the class leaves the SVG well formed and its letters intact, but no path is
    // collected for the ornament, which alone is enough to give up the picture.
    noOrnament.bannerSvg = noOrnament.bannerSvg.replace ("class=\"st2\"", "class=\"st9\"");
    EXPECT_FALSE (buildLogoArt (noOrnament).picture.isValid());

    // Without a picture the logo draws nothing.
    juce::Image image (juce::Image::ARGB, 240, 50, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        drawLogo (g, buildLogoArt (noOrnament));
    }
    EXPECT_FALSE (anyOpaque (image));
}
} // namespace
