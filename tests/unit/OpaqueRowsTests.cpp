/*
 * Checks which rows of an image count as fully opaque, and that a cached layer relying on them
 * looks like its vector drawing. Both tests render through picture, into an in-memory image that
 * starts out transparent. The first compares kelvo::opaqueRows with known shapes; the second
 * paints one LayerCache layer twice over the same backdrop, once with the cache cleared and once
 * prepared, and measures the largest difference.
 */
#include "editor/LayerCache.h"
#include "editor/OpaqueRows.h"

#include "support/ImageDifference.h"

#include <gtest/gtest.h>

namespace
{
// Pixels that `paint` leaves alone keep alpha 0, so a region excluded from the clip before a fill
// becomes a transparent hole.
juce::Image picture (int w, int h, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    paint (g);
    return image;
}
} // namespace

TEST (OpaqueRows, FindsTheRowsBetweenTransparentEdges)
{
    struct Case
    {
        const char* name;
        juce::Image image;
        // The end is exclusive: with corners cut from rows 0 to 2 and 26 to 29, rows 3 to 25 are
        // opaque, written { 3, 26 }. An empty expectation is the range 0 to 0, and == compares
        // both ends.
        juce::Range<int> rows;
    };
    const auto opaqueFill = [] (juce::Graphics& g) { g.fillAll (juce::Colours::darkgrey); };
    const Case cases[]{
        { "opaque throughout", picture (20, 10, opaqueFill), { 0, 10 } },
        { "cut corners",
          picture (40, 30,
                   [&] (juce::Graphics& g)
                   {
                       for (const auto& corner :
                            { juce::Rectangle<int> (0, 0, 3, 3), juce::Rectangle<int> (37, 0, 3, 3),
                              juce::Rectangle<int> (0, 26, 3, 4), juce::Rectangle<int> (37, 26, 3, 4) })
                           g.excludeClipRegion (corner);
                       opaqueFill (g);
                   }),
          { 3, 26 } },
        { "a row left out in the middle",
          picture (20, 10,
                   [&] (juce::Graphics& g)
                   {
                       // Rows 0 to 4 and 6 to 9 are still opaque, but they form no single unbroken
                       // run, so the result is empty and not the longer half.
                       g.excludeClipRegion ({ 0, 5, 20, 1 });
                       opaqueFill (g);
                   }),
          {} },
        { "transparent", picture (20, 10, [] (juce::Graphics&) {}), {} },
        { "no pixels", juce::Image(), {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (kelvo::opaqueRows (c.image), c.rows) << c.name;

    auto gap = picture (20, 10, opaqueFill);
    gap.setPixelAt (7, 5, juce::Colours::darkgrey.withAlpha (0.5f));
    EXPECT_TRUE (kelvo::opaqueRows (gap).isEmpty()) << "one translucent pixel between opaque rows";
}

// A layer with transparent corners draws its opaque rows from an RGB copy: as the vectors wherever
// the clip cuts it. Stripes make a row out of place show.
TEST (OpaqueRows, ALayerDrawsItsOpaqueRowsAsItsVectors)
{
    const juce::Rectangle<float> area (4.0f, 6.0f, 60.0f, 40.0f);
    // The painter refers to `area` and runs again on later draws, so `area` has to outlive the
    // cache. All its edges have even coordinates and so fall on whole pixels at scale 1.5 as well.
    LayerCache cache (area,
                      [&] (juce::Graphics& g)
                      {
                          for (const auto& corner :
                               { juce::Rectangle<int> (4, 6, 4, 4), juce::Rectangle<int> (60, 6, 4, 4),
                                 juce::Rectangle<int> (4, 42, 4, 4), juce::Rectangle<int> (60, 42, 4, 4) })
                              g.excludeClipRegion (corner);
                          g.setColour (juce::Colours::darkgrey);
                          g.fillRect (area);
                          g.setColour (juce::Colours::orange);
                          for (auto y = area.getY(); y < area.getBottom(); y += 4.0f)
                              g.fillRect (area.withY (y).withHeight (2.0f));
                      });

    // The clips take in the whole picture, a strip across the layer's top edge that ends within
    // the opaque rows, and everything from the middle of those rows down.
    for (const auto scale : { 1.0f, 1.5f, 2.0f })
        for (const auto& clip : { juce::Rectangle<int> (0, 0, 70, 50), juce::Rectangle<int> (10, 3, 30, 10),
                                  juce::Rectangle<int> (0, 20, 70, 30) })
        {
            const auto paint = [&] (bool held)
            {
                return picture (juce::roundToInt (70 * scale), juce::roundToInt (50 * scale),
                                [&] (juce::Graphics& g)
                                {
                                    // The backdrop is filled before the clip is reduced, so both
                                    // pictures match outside it, and navy shows through the cut
                                    // corners.
                                    g.fillAll (juce::Colours::navy);
                                    g.addTransform (juce::AffineTransform::scale (scale));
                                    g.reduceClipRegion (clip);
                                    if (held)
                                        cache.prepare (scale);
                                    else
                                        cache.clear();
                                    // draw reports whether it used the held image. Without this
                                    // check, a cache that fell back to its vectors would be
                                    // compared with itself and pass.
                                    EXPECT_EQ (cache.draw (g), held);
                                });
            };
            // The cached picture has to come second: the other call clears the cache, and the next
            // line inspects the image this one prepared.
            const auto vectors = paint (false), cached = paint (true);
            EXPECT_FALSE (kelvo::opaqueRows (cache.getImage()).isEmpty()) << "its middle rows are opaque";
            EXPECT_LE (kelvo::test::largestDifference (vectors, cached), 2)
                << "scale " << scale << ", clip " << clip.toString();
        }
}
