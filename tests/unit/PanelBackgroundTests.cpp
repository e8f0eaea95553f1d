/*
 * Checks that the panel looks the same drawn as vectors or from a cached layer, and that what sits
 * on it is placed and lit as expected. Most tests paint into an off-screen image at a chosen scale
 * and read the pixels back. They rely on one order of calls: a paint at a scale the cache does not
 * hold draws directly and leaves the cache alone, a separate prepare call renders the layer, and
 * later paints at that scale use it. The last test feeds the meters levels and elapsed times
 * instead of painting.
 */
#include "controls/KelvoLookAndFeel.h"
#include "editor/PanelBackground.h"
#include "editor/PanelEngraving.h"
#include "editor/PanelLayers.h"
#include "editor/Wordmark.h"
#include "theme/Palette.h"
#include "theme/Resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Starts fully transparent, so a pixel nothing has painted reads back with alpha 0; the checks on
// a layer's edges rely on that.
juce::Image canvas (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

// Paints through `paint` as a content scaled by `scale` would be.
template <typename Paint>
juce::Image paintedAt (float scale, juce::Rectangle<int> area, Paint&& paint)
{
    // Rounded the same way as the layer sizes expected below: 495 by 457 at 1.2 gives 594 by 548
    // pixels (548.4 rounded).
    auto image = canvas (juce::roundToInt ((float) area.getWidth() * scale),
                         juce::roundToInt ((float) area.getHeight() * scale));
    juce::Graphics g (image);
    // Moves the area's corner to the origin first and scales afterwards, so the corner lands on
    // pixel (0, 0) at any scale. In the other order the shift would stay unscaled and miss by x *
    // (scale - 1).
    g.addTransform (
        juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (scale));
    paint (g);
    return image;
}

// Walks the size of `a` only, so both images must have the same bounds. The channel bytes promote
// to int before they are subtracted, so a negative difference survives until std::abs.
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            for (const auto d : { p.getRed() - q.getRed(), p.getGreen() - q.getGreen(),
                                  p.getBlue() - q.getBlue(), p.getAlpha() - q.getAlpha() })
                largest = std::max (largest, std::abs (d));
        }
    return largest;
}

// Bounds come first: without that check, an image matching just the corner of a larger one would
// pass.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// One instance for the whole run, built on first use, so the typeface the tests take from it
// outlives the panels they build.
const kelvo::LookAndFeel& look()
{
    static const kelvo::LookAndFeel lf;
    return lf;
}

TEST (PanelBackground, IsRenderedOnceAtThePhysicalScaleAndAgainSharplyAtANewOne)
{
    PanelBackground background (look().monoRegular);
    background.setTexture (kelvo::theme::loadImage (kelvo::theme::Graphic::panelTexture));
    const auto area = PanelBackground::panelBounds;
    const auto paint = [&] (juce::Graphics& g) { background.paint (g); };

    for (const auto scale : { 1.0f, 2.0f, 1.2f })
    {
        // Before the scale is prepared a paint draws the vectors, sharp at that scale...
        const auto direct = paintedAt (scale, area, paint);
        // From the second round on the cache still holds the previous scale, so this also shows
        // that a layer is not passed off as one for another scale.
        EXPECT_FALSE (background.getCache().holds (scale));

        background.prepare (scale);
        const auto& cache = background.getCache();
        ASSERT_TRUE (cache.holds (scale));
        EXPECT_EQ (cache.getImage().getWidth(), juce::roundToInt (495.0f * scale));
        EXPECT_EQ (cache.getImage().getHeight(), juce::roundToInt (457.0f * scale));

        // ...and once it is, the layer is drawn back pixel for pixel: nothing resampled, nothing
        // blurred, and the same picture as the vectors gave.
        const auto shown = paintedAt (scale, area, paint);
        EXPECT_TRUE (samePixels (shown, cache.getImage())) << "scale " << scale;
        EXPECT_LE (largestDifference (shown, direct), 2) << "scale " << scale;

        // Compares the identity of the image data, not its content: a second render would give
        // equal pixels and go unnoticed.
        const auto* pixels = cache.getImage().getPixelData();
        background.prepare (scale);
        EXPECT_EQ (cache.getImage().getPixelData(), pixels)
            << "preparing the held scale again renders nothing";
    }
}

TEST (PanelBackground, ACacheOverAPartOfThePanelLinesUpWithThePixelGrid)
{
    // At 1.5 these edges fall on whole pixels: 334 and 352 become 501 and 528, and 52 by 70
    // becomes 78 by 105. The last covered pixel is therefore (578, 632), and its neighbour at x =
    // 579 must stay empty.
    const juce::Rectangle<float> area{ 334.0f, 352.0f, 52.0f, 70.0f };
    int renders = 0;
    LayerCache cache (area,
                      [&] (juce::Graphics& g)
                      {
                          ++renders;
                          g.setColour (juce::Colours::white);
                          g.fillRect (area);
                      });

    cache.prepare (1.5f);
    const auto shown =
        paintedAt (1.5f, { 0, 0, 495, 457 }, [&] (juce::Graphics& g) { EXPECT_TRUE (cache.draw (g)); });
    EXPECT_EQ (cache.getPixelBounds(), juce::Rectangle<int> (501, 528, 78, 105));
    EXPECT_EQ (shown.getPixelAt (501, 528).getARGB(), 0xffffffffu);
    EXPECT_EQ (shown.getPixelAt (578, 632).getARGB(), 0xffffffffu);
    EXPECT_EQ (shown.getPixelAt (500, 528).getAlpha(), 0);
    EXPECT_EQ (shown.getPixelAt (579, 632).getAlpha(), 0);

    cache.prepare (1.5f);
    EXPECT_EQ (renders, 1);
    // A false return still means the picture was drawn: the painter ran straight into `g`, which
    // raises the count to 2, and the layer held for 1.5 is kept.
    paintedAt (2.0f, { 0, 0, 495, 457 }, [&] (juce::Graphics& g) { EXPECT_FALSE (cache.draw (g)); });
    EXPECT_EQ (renders, 2) << "drawn as vectors at the scale it does not hold";
    EXPECT_TRUE (cache.holds (1.5f));
}

TEST (PanelLayers, APaintAtAScaleNotHeldHasItPreparedAfterwards)
{
    juce::Component content;
    PanelLayers layers (content, look().monoRegular);

    paintedAt (2.0f, { 0, 0, 495, 457 }, [&] (juce::Graphics& g) { layers.paint (g); });
    EXPECT_FALSE (layers.background.getCache().holds (2.0f));

    // The paint rendered no layer but left its scale behind; this call catches up for the
    // background and for both meter faces.
    layers.prepareWhatPaintMissed();
    EXPECT_TRUE (layers.background.getCache().holds (2.0f));
    EXPECT_TRUE (layers.inputMeter.getFaceCache().holds (2.0f));
    EXPECT_TRUE (layers.outputMeter.getFaceCache().holds (2.0f));
}

TEST (PanelEngraving, ScaleLabelsStayInsideTheFilterScreen)
{
    const auto font = kelvo::LookAndFeel::fontOf (look().monoRegular, 7.5f);
    for (const auto& [text, hz] : { std::pair{ "20 Hz", 20.0f }, std::pair{ "200", 200.0f },
                                    std::pair{ "2k", 2000.0f }, std::pair{ "20k", 20000.0f } })
    {
        const auto width = font.getStringWidthFloat (text);
        // The label is centred on its tick, then pushed back inside the screen, which spans 18 to
        // 129 units.
        const auto left = engraving::labelLeft (engraving::tickX (hz), width);
        EXPECT_GE (left, 18.0f) << text;
        EXPECT_LE (left + width, 129.0f + 1.0e-4f) << text;
    }

    // "20 Hz" is centred on a tick only 4 units inside the screen, so it is pushed right.
    const auto width = font.getStringWidthFloat ("20 Hz");
    EXPECT_FLOAT_EQ (engraving::tickX (20.0f), 22.0f);
    EXPECT_FLOAT_EQ (engraving::labelLeft (22.0f, width), 18.0f);
    // Half the text is wider than the 4 units between tick and edge (22 - 18), so the clamp above
    // was really needed and 18 is not the centred position by chance.
    EXPECT_GT (width / 2.0f, 4.0f);
}

TEST (PanelBackground, KnobShadowsFollowTheKnobsTransforms)
{
    juce::Component knob;
    // The untransformed centre is (410.5, 382.5); the shift by 17 takes it to y = 399.5. Reading
    // the bounds alone would miss the shift.
    knob.setBounds (389, 361, 43, 43);
    knob.setTransform (juce::AffineTransform::translation (0.0f, 17.0f));
    const auto spot = KnobShadows::Spot::of (knob);
    EXPECT_EQ (spot.centre, juce::Point<float> (410.5f, 399.5f));
    EXPECT_EQ (spot.side, 43.0f);

    // The shadow is dark around the moved centre and ends within 4.5 knob radii of it.
    KnobShadows shadows;
    shadows.setKnobs ({ spot });
    shadows.prepare (1.0f);
    const auto image = shadows.getLayer().getImage();
    EXPECT_GT (image.getPixelAt (410, 399).getAlpha(), 100);
    // 59 units above the moved centre, about 2.7 knob radii of 21.5, the shadow must have faded to
    // nothing.
    EXPECT_EQ (image.getPixelAt (410, 340).getAlpha(), 0);
}

TEST (PanelLayers, WithoutTheTextureThePanelIsItsGradientAndTheWordmarkIsEngraved)
{
    juce::Component content;
    // An invalid image stands for the absent texture. The carved pictures depend on it and stay
    // invalid, while the emblem's own picture does not.
    PanelLayers layers (content, look().monoRegular, PanelArt::build (LogoSources::embedded (juce::Image())));

    EXPECT_FALSE (layers.getArt().carvedWordmark.image.isValid());
    EXPECT_FALSE (layers.getArt().logo.carvedLetters.image.isValid());
    EXPECT_TRUE (layers.getArt().logo.picture.isValid()) << "the emblem still shows";

    const auto plain = paintedAt (1.0f, { 0, 0, 495, 457 }, [&] (juce::Graphics& g) { layers.paint (g); });

    // An empty stretch of panel: the gradient at 45 % of the height.
    const auto y = juce::roundToInt (0.45f * 457.0f);
    const auto pixel = plain.getPixelAt (250, y);
    const juce::Colour middle = kelvo::palette::panelMiddle;
    EXPECT_NEAR (pixel.getRed(), middle.getRed(), 1);
    EXPECT_NEAR (pixel.getGreen(), middle.getGreen(), 1);
    EXPECT_NEAR (pixel.getBlue(), middle.getBlue(), 1);

    // The engraved wordmark: its fill shows where the outline is.
    const auto outline = wordmark::placedOutline();
    // An empty outline contains no point, so the count below would be 0 and blame the fill instead
    // of the shape.
    ASSERT_FALSE (outline.isEmpty());
    int marked = 0;
    // Samples the middle of each pixel in a box of 101 by 13 around the wordmark, and counts those
    // inside the outline that are clearly brighter than the panel.
    for (int py = 439; py < 452; ++py)
        for (int px = 197; px < 298; ++px)
            if (outline.contains ((float) px + 0.5f, (float) py + 0.5f))
                marked += plain.getPixelAt (px, py).getBrightness() > middle.getBrightness() + 0.05f ? 1 : 0;
    EXPECT_GT (marked, 20);

    PanelLayers textured (content, look().monoRegular);
    EXPECT_TRUE (textured.getArt().carvedWordmark.image.isValid());
    EXPECT_TRUE (textured.getArt().logo.carvedLetters.image.isValid());
    const auto grained =
        paintedAt (1.0f, { 0, 0, 495, 457 }, [&] (juce::Graphics& g) { textured.paint (g); });
    EXPECT_NE (grained.getPixelAt (250, y), pixel) << "the texture lies over the gradient";
}
} // namespace

namespace
{
TEST (PanelLayers, MetersTakeBadTickTimesAsNoTime)
{
    juce::Component content;
    PanelLayers layers (content, look().monoRegular);
    const auto dbOf = [] (float gain) { return 20.0f * std::log10 (gain); };

    // The levels are input left, input right, output left, output right. A tick of zero seconds
    // still lets a meter rise, so the 1.0 and 0.5 are taken at once.
    layers.advanceMeters ({ 1.0f, 0.0f, 0.0f, 0.5f }, 0.0);
    layers.advanceMeters ({ 0.0f, 0.0f, 0.0f, 0.0f }, 0.5);
    // Half a second takes off 12 dB, a fall of 24 dB per second, from whatever level was reached:
    // 0 dB here, about -6 dB on the output.
    EXPECT_NEAR (dbOf (layers.inputMeter.getChannels()[0].level), -12.0f, 0.05f);
    EXPECT_NEAR (dbOf (layers.outputMeter.getChannels()[1].level), dbOf (0.5f) - 12.0f, 0.05f);
    EXPECT_EQ (layers.inputMeter.getChannels()[1].level, 0.0f);
    EXPECT_GT (layers.inputMeter.getChannels()[0].clipTime, 0.0f);
    EXPECT_EQ (layers.outputMeter.getChannels()[1].clipTime, 0.0f);

    // A clock that went backwards or a broken reading moves nothing.
    const auto before = layers.inputMeter.getChannels()[0];
    // A negative time would turn the fall into a rise, and NaN would stick in the level for good;
    // both must count as zero time.
    for (const auto bad : { -5.0, std::numeric_limits<double>::quiet_NaN() })
    {
        layers.advanceMeters ({ 0.0f, 0.0f, 0.0f, 0.0f }, bad);
        EXPECT_EQ (layers.inputMeter.getChannels()[0].level, before.level);
        EXPECT_EQ (layers.inputMeter.getChannels()[0].peak, before.peak);
    }

    layers.advanceMeters ({ 0.0f, 0.0f, 0.0f, 0.0f }, 10.0);
    // At 24 dB per second the level would be tiny but not zero, so an exact 0 shows that the meter
    // drops to silence at some floor.
    EXPECT_EQ (layers.inputMeter.getChannels()[0].level, 0.0f) << "all fallen back after 10 s";
    EXPECT_EQ (layers.inputMeter.getChannels()[0].peak, 0.0f);
    EXPECT_EQ (layers.inputMeter.getChannels()[0].clipTime, 0.0f);
}
} // namespace
