/*
 * Checks that the theme's graphics, photographs, fonts and built-in outlines load, and that they
 * have the sizes, transparency and geometry the drawing code counts on. Loops over resources trace
 * the file name, so a failure says which one broke. Expected sizes and coordinates are written out
 * as literals, so replacing a piece of artwork means updating them here too. The tests are
 * independent of each other and can run in any order.
 */
#include "theme/Resources.h"
#include "theme/VectorArt.h"

#include <gtest/gtest.h>

namespace
{
using namespace kelvo::theme;

juce::String nameOf (Graphic g)
{
    return fileName (g);
}

// Counts pixels of an image by alpha: fully transparent and fully opaque.
struct AlphaCensus
{
    int transparent = 0;
    int opaque = 0;
};

// Looks at every third pixel in both directions, about a ninth of the image, which keeps large
// photographs quick. Partly transparent pixels, such as soft edges, count in neither total, so the
// two need not add up to the number of samples.
AlphaCensus censusOf (const juce::Image& image)
{
    AlphaCensus census;
    const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
        {
            const auto a = bits.getPixelColour (x, y).getAlpha();
            census.transparent += a == 0 ? 1 : 0;
            census.opaque += a == 255 ? 1 : 0;
        }

    return census;
}

TEST (ThemeResources, EverySvgParsesToADrawableThatPaints)
{
    for (const auto g : allGraphics)
    {
        // Photographs have no vector form to parse; they are decoded in the next test instead.
        if (!isSvg (g))
            continue;

        SCOPED_TRACE (nameOf (g));
        const auto drawable = loadDrawable (g);
        // This has to be an ASSERT, because the lines below dereference the pointer.
        ASSERT_NE (drawable, nullptr);
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty());
        // Bounds alone are not enough: outlineOf must also be able to collect a path from the same
        // drawable.
        EXPECT_FALSE (outlineOf (drawable.get()).isEmpty());
    }
}

TEST (ThemeResources, PhotosDecodeWithAlphaWhereTransparencyIsNeeded)
{
    struct Case
    {
        Graphic graphic;
        bool transparent;
    };

    const Case cases[]{ { Graphic::lockNaturalAmber, true }, { Graphic::logoCarvedAmber, true },
                        { Graphic::suppliedGem, true },      { Graphic::panelTexture, false },
                        { Graphic::carvedGemstones, false }, { Graphic::lockCast, false },
                        { Graphic::lockCastHoney, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (nameOf (c.graphic));
        const auto image = loadImage (c.graphic);
        ASSERT_TRUE (image.isValid());

        const auto census = censusOf (image);
        if (c.transparent)
        {
            EXPECT_TRUE (image.hasAlphaChannel());
            EXPECT_GT (census.transparent, 0) << "needs a transparent surround";
            EXPECT_GT (census.opaque, 0) << "needs an opaque body";
        }
        else
        {
            // An image without an alpha channel reads back as alpha 255 everywhere, so it passes
            // just as a fully opaque one with a channel does.
            EXPECT_EQ (census.transparent, 0);
        }
    }
}

TEST (ThemeResources, PhotosTheEditorDrawsHaveTheirDesignedShape)
{
    EXPECT_EQ (loadImage (Graphic::panelTexture).getBounds(), juce::Rectangle<int> (1289, 1220));
    EXPECT_EQ (loadImage (Graphic::lockNaturalAmber).getBounds(), juce::Rectangle<int> (1254, 1254));
    EXPECT_EQ (loadImage (Graphic::logoCarvedAmber).getBounds(), juce::Rectangle<int> (1225, 1284));
    EXPECT_EQ (loadImage (Graphic::carvedGemstones).getBounds(), juce::Rectangle<int> (2172, 724));
}

TEST (ThemeResources, DuplicateEmblemHasIdenticalBytes)
{
    const auto a = graphic (Graphic::suppliedGem), b = graphic (Graphic::logoCarvedAmber);
    // The sizes must match before the bytes are compared, since memcmp reads a.size bytes from
    // both blocks.
    ASSERT_EQ (a.size, b.size);
    EXPECT_EQ (std::memcmp (a.data, b.data, static_cast<size_t> (a.size)), 0);
}

// The fallback emblem is the left third of the gemstone strip with black keyed out;
// it only works if the background really is black and the glyph is not.
TEST (ThemeResources, GemstoneStripKeysToAGlyphOnBlack)
{
    const auto strip = loadImage (Graphic::carvedGemstones);
    ASSERT_TRUE (strip.isValid());
    const juce::Image::BitmapData bits (strip, juce::Image::BitmapData::readOnly);
    // The strip is 2172 by 724, so a third is 724 wide and the area searched is square. A step of
    // 4 gives 181 by 181 samples, 32761 in all, against which the two minimums of 1000 are set.
    const auto third = strip.getWidth() / 3;

    int keyedIn = 0, keyedOut = 0;
    for (int y = 0; y < strip.getHeight(); y += 4)
        for (int x = 0; x < third; x += 4)
        {
            const auto c = bits.getPixelColour (x, y);
            // The brightest channel decides, so a saturated colour with two dark channels still
            // counts as glyph. Levels 9 to 21 are the soft edge between the two and count for
            // neither side.
            const auto brightest = std::max ({ c.getRed(), c.getGreen(), c.getBlue() });
            keyedIn += brightest >= 22 ? 1 : 0;
            keyedOut += brightest <= 8 ? 1 : 0;
        }

    EXPECT_GT (keyedIn, 1000);
    EXPECT_GT (keyedOut, 1000);
    EXPECT_EQ (bits.getPixelColour (0, 0).getARGB(), 0xff000000u);
}

TEST (ThemeResources, FontsLoadAsTypefacesThatDrawGlyphs)
{
    for (const auto f : allFonts)
    {
        const auto typeface = createTypeface (f);
        ASSERT_NE (typeface, nullptr);

        juce::Path glyphs;
        juce::GlyphArrangement arrangement;
        // A typeface can load and still have no outlines. Turning twelve characters at height 20
        // into a path and measuring its width shows that real glyphs are drawn.
        arrangement.addLineOfText (juce::Font (typeface).withHeight (20.0f), "Kelvo 120 ms", 0.0f, 20.0f);
        arrangement.createPath (glyphs);
        EXPECT_GT (glyphs.getBounds().getWidth(), 50.0f);
    }

    // Different names show that the two identifiers do not end up at the same typeface.
    EXPECT_NE (createTypeface (Font::monoRegular)->getName(), createTypeface (Font::sansSemiBold)->getName());
    EXPECT_TRUE (fontLicence().asText().contains ("SIL Open Font License"));
}

TEST (ThemeResources, MonoFontsHaveEqualAdvances)
{
    const auto font = juce::Font (createTypeface (Font::monoMedium)).withHeight (12.0f);
    // In a proportional face 1 is far narrower than M, so equal widths for four of each show a
    // fixed advance.
    EXPECT_FLOAT_EQ (font.getStringWidthFloat ("1111"), font.getStringWidthFloat ("MMMM"));
}

TEST (ThemeResources, UnreadableSvgTextYieldsNothing)
{
    // Covers empty text, text that is not XML, a declaration with no element, mismatched tags, an
    // unclosed attribute quote, well-formed XML with the wrong root, and bytes that are not valid
    // UTF-8 in front of an svg element.
    const char* texts[]{ "",
                         "not xml at all",
                         "<?xml version=\"1.0\"?>",
                         "<svg><g></svg>",
                         "<svg viewBox=\"0 0 1 1><path/></svg>",
                         "<html><body/></html>",
                         "\xff\xfe<svg/>" };

    for (const auto* text : texts)
    {
        SCOPED_TRACE (text);
        const auto drawable = parseSvg (juce::String::fromUTF8 (text));
        EXPECT_EQ (drawable, nullptr);
        // With no drawable, get() hands outlineOf a null pointer, which it must answer with an
        // empty path.
        EXPECT_TRUE (outlineOf (drawable.get()).isEmpty());
    }
}

TEST (ThemeResources, BannerHasLettersAndOrnamentByClass)
{
    const auto xml = juce::parseXML (graphic (Graphic::logoBanner).asText());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 200 38");

    int letters = 0, ornaments = 0, largeLetters = 0;
    juce::Rectangle<float> ornamentBounds;

    // This visits direct children of the root only, so a path moved into a group would drop out of
    // the counts below.
    for (auto* path : xml->getChildWithTagNameIterator ("path"))
    {
        const auto bounds = juce::Drawable::parseSVGPath (path->getStringAttribute ("d")).getBounds();

        if (path->getStringAttribute ("class") == "st1")
        {
            ++letters;
            // Position and height sort the letters. One at x 40 with height 20 is large, anything
            // from x 80 on is small, and one at x 10, y 30 with height 3 is tiny. A tall letter at
            // that last place would be both large and tiny, which is refused below.
            const auto large = bounds.getX() < 80.0f && bounds.getHeight() > 5.0f;
            const auto small = bounds.getX() >= 80.0f;
            const auto tiny = bounds.getX() < 30.0f && bounds.getY() > 28.0f;
            largeLetters += large ? 1 : 0;
            // The logo carves the large letters and leaves the others out; a letter that
            // is neither would be carved by accident.
            EXPECT_TRUE (large || small || tiny) << bounds.toString();
            EXPECT_FALSE (large && tiny) << bounds.toString();
        }
        else if (path->getStringAttribute ("class") == "st2")
        {
            ++ornaments;
            // getUnion ignores an empty rectangle, so the first ornament sets the bounds without
            // stretching them to the origin.
            ornamentBounds = ornamentBounds.getUnion (bounds);
        }
    }

    EXPECT_EQ (largeLetters, 4); // K, E, L and O around the amber V
    EXPECT_GT (letters, largeLetters);
    EXPECT_EQ (ornaments, 1);
    // The ornament marks where the emblem image is placed.
    EXPECT_TRUE (juce::Rectangle<float> (34.97824f, 6.557507f, 21.392616f, 22.422955f)
                     .expanded (0.01f)
                     .contains (ornamentBounds));
}

TEST (ThemeResources, DrawablesKeepTheirViewBoxUnits)
{
    // Without explicit sizes the parser would scale the art into a 512-unit box.
    struct Case
    {
        Graphic graphic;
        juce::Rectangle<float> viewBox;
    };

    const Case cases[]{ { Graphic::undoArrow, { 0, 0, 16, 11 } },
                        { Graphic::save, { 0, 0, 16, 11 } },
                        { Graphic::logoBanner, { 0, 0, 200, 38 } },
                        { Graphic::timeKnobPlate, { 2.0f, 1.5f, 107.6f, 107.6f } },
                        { Graphic::timeKnobDot, { 16.9598f, 88.2598f, 5.8804f, 5.8804f } },
                        { Graphic::switchTrack, { 19, 0.8f, 46.8f, 15 } },
                        { Graphic::switchThumb, { 19, 0.8f, 46.8f, 15 } },
                        { Graphic::toggleBody, { 0, 0, 69, 41 } },
                        { Graphic::togglePingLabel, { 0, 0, 69, 41 } },
                        { Graphic::toggleMuteLabel, { 0, 0, 69, 41 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (nameOf (c.graphic));
        const auto drawable = loadDrawable (c.graphic);
        ASSERT_NE (drawable, nullptr);
        // Art scaled up to 512 units would burst out of its view box; the 0.05 allows for rounding
        // in the numbers.
        EXPECT_TRUE (c.viewBox.expanded (0.05f).contains (drawable->getDrawableBounds()))
            << drawable->getDrawableBounds().toString();
        // Containment alone would also accept art shrunk to a speck. The 16-unit undo arrow, for
        // example, must be wider than 1.6.
        EXPECT_GT (drawable->getDrawableBounds().getWidth(), c.viewBox.getWidth() * 0.1f);
    }
}

TEST (ThemeResources, BuiltInOutlinesAreCachedAndSized)
{
    for (const auto title : { Title::delay, Title::lock, Title::filter })
    {
        const auto& path = titlePath (title);
        // Comparing addresses, not contents, shows that the second call returns the same object.
        EXPECT_EQ (&path, &titlePath (title)) << "parsed once, then shared";
        // Drawn at their own size on the panel: a cap height of several design units.
        EXPECT_GT (path.getBounds().getHeight(), 5.0f);
        EXPECT_LT (path.getBounds().getHeight(), 12.0f);
    }

    EXPECT_FALSE (wordmarkPath().isEmpty());
    EXPECT_EQ (&wordmarkPath(), &wordmarkPath());
    EXPECT_FALSE (letteringPath (Lettering::a).isEmpty());
    EXPECT_FALSE (letteringPath (Lettering::b).isEmpty());
    EXPECT_FALSE (iconPath (Icon::undo).isEmpty());
    EXPECT_FALSE (iconPath (Icon::save).isEmpty());
    EXPECT_TRUE (juce::Rectangle<float> (0, 0, 16, 11).contains (iconPath (Icon::save).getBounds()));
}

// The bottom wordmark is carved with a bolder wall from 62 % of its width on; that
// edge must fall between the two words, not through a letter.
TEST (ThemeResources, WordmarkBoldPartStartsBetweenWords)
{
    const auto& path = wordmarkPath();
    const auto bounds = path.getBounds();
    const auto split = bounds.getX() + 0.62f * bounds.getWidth();

    // The probe is a strip one unit wide centred on the split, over the full height. For a
    // wordmark from x 0 to 100 it would cover 61.5 to 62.5, so the gap between the words has to be
    // about that wide as well as in the right place.
    juce::Rectangle<float> probe (split - 0.5f, bounds.getY(), 1.0f, bounds.getHeight());
    for (float y = probe.getY(); y < probe.getBottom(); y += 0.1f)
        for (float x = probe.getX(); x < probe.getRight(); x += 0.1f)
            EXPECT_FALSE (path.contains (x, y)) << x << ", " << y;
}
} // namespace
