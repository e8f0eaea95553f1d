/*
 * Compares a level meter painted from pictures prepared in advance with the same meter drawn as
 * vectors, and checks that a change of level stays inside the area a tick repaints. A meter is
 * first advanced tick by tick to a state, then prepared for one scale, then painted; paint()
 * returns whether the prepared pictures served. Without a prepare() for the scale in use it
 * reports false and draws vectors.
 */
#include "controls/KelvoLookAndFeel.h"
#include "editor/LevelMeter.h"
#include "theme/Palette.h"

#include "support/ImageDifference.h"

#include <gtest/gtest.h>

namespace
{
// Built on first use and kept until the program ends, so the font handed to the meters outlives
// each of them.
const kelvo::LookAndFeel& look()
{
    static const kelvo::LookAndFeel lf;
    return lf;
}

struct LevelCase
{
    const char* name;
    float left, right;  // the peaks of one tick
    float silenceAfter; // seconds of silence after it: the bars fall, the peaks and the lamp hold
};

// Only the last case has silence after its peak: 0.4 s is about 24 further ticks of 1/60 s, enough
// for bars and held peaks to part.
const LevelCase levelCases[]{
    { "silence", 0.0f, 0.0f, 0.0f },
    { "a few segments", 0.0021f, 0.0035f, 0.0f },
    { "mid level, channels apart", 0.3f, 0.011f, 0.0f },
    { "every segment, clipping", 1.0f, 1.0f, 0.0f },
    { "falling after a clip", 1.0f, 0.6f, 0.4f },
};

// The meter's area as a content scaled by `scale` paints it: the canvas's origin is the content's,
// as in the editor, so that whole design units land where the editor puts them.
template <typename Paint>
juce::Image paintMeterArea (const LevelMeter& meter, float scale, Paint&& paint)
{
    const auto area = meter.getPlacement().layerArea.getSmallestIntegerContainer();
    // Rounded outwards so that partly covered edge pixels are kept: at scale 1.2 a right edge at
    // 101 falls at 121.2 and becomes 122. The image runs from the origin to this corner and is
    // cropped to the area only after painting.
    const auto device = (area.toFloat() * scale).getSmallestIntegerContainer();
    juce::Image image (juce::Image::ARGB, device.getRight(), device.getBottom(), true,
                       juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.fillAll (kelvo::palette::panelMiddle);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (area);
        paint (g);
    }
    return image.getClippedImage (device);
}

// The plain drawing the cache stands for: the face, then every lit segment, marker and lamp as vectors.
juce::Image drawnAsVectors (const LevelMeter& meter, float scale)
{
    return paintMeterArea (meter, scale,
                           [&] (juce::Graphics& g)
                           {
                               meter.getFaceCache().draw (g);
                               // drawLive() works relative to the top centre of the face, while
                               // the face is drawn in content coordinates, so the shift has to
                               // come after the face.
                               g.addTransform (
                                   juce::AffineTransform::translation (meter.getPlacement().faceTopCentre));
                               LevelMeter::drawLive (g, meter.getChannels(), kelvo::palette::gainBlue);
                           });
}
} // namespace

TEST (LevelMeterCache, LitSegmentsFromThePictureMatchTheirVectorsAtEveryScale)
{
    for (const auto& placement : { LevelMeter::inputPlacement, LevelMeter::outputPlacement })
        for (const auto scale : { 1.0f, 1.2f, 1.5f, 2.0f })
            for (const auto& c : levelCases)
            {
                LevelMeter meter (placement, look().monoRegular);
                meter.advance (c.left, c.right, 1.0f / 60.0f);
                for (auto t = 0.0f; t < c.silenceAfter; t += 1.0f / 60.0f)
                    meter.advance (0.0f, 0.0f, 1.0f / 60.0f);
                meter.prepare (scale);

                bool held = false;
                const auto cached =
                    paintMeterArea (meter, scale, [&] (juce::Graphics& g) { held = meter.paint (g); });
                // Had paint() fallen back to vectors, the comparison below would set vectors
                // against vectors and prove nothing about the pictures.
                EXPECT_TRUE (held);
                EXPECT_LE (kelvo::test::largestDifference (cached, drawnAsVectors (meter, scale)), 2)
                    << c.name << " at scale " << scale << (placement.labelsRight ? ", input" : ", output");
            }
}

TEST (LevelMeterCache, ThePicturesAreRenderedOutsidePaintAndOnlyForTheScaleAsked)
{
    LevelMeter meter (LevelMeter::inputPlacement, look().monoRegular);
    meter.advance (0.3f, 0.2f, 1.0f / 60.0f);

    // Starts true, so the check below passes only if paint() ran and returned false.
    bool held = true;
    paintMeterArea (meter, 2.0f, [&] (juce::Graphics& g) { held = meter.paint (g); });
    EXPECT_FALSE (held) << "drawn as vectors until prepared";
    // Painting must not have rendered the picture on the side; that is left to prepare().
    EXPECT_FALSE (meter.getLitCache (0).holds (2.0f));

    meter.prepare (2.0f);
    for (size_t channel = 0; channel < 2; ++channel)
        EXPECT_TRUE (meter.getLitCache (channel).holds (2.0f));

    paintMeterArea (meter, 1.5f, [&] (juce::Graphics& g) { held = meter.paint (g); });
    EXPECT_FALSE (held) << "a scale the pictures were not made for";
}

// A tick repaints only each meter's live area: whatever a level, a peak or the lamp changes must
// lie inside it, or a falling meter would leave lit pixels behind.
TEST (LevelMeterCache, ALevelChangesNoPixelOutsideTheLiveArea)
{
    // Only the right and bottom edges set the image size, which starts at the origin: 500 by 450
    // pixels at scale 1, 600 by 540 at 1.2.
    const juce::Rectangle<int> around{ 300, 330, 200, 120 }; // both meters, the knob and the trim

    const auto paintAround = [&] (const LevelMeter& meter, float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) around.getRight() * scale),
                           juce::roundToInt ((float) around.getBottom() * scale), true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (kelvo::palette::panelMiddle);
        g.addTransform (juce::AffineTransform::scale (scale));
        // This test never calls prepare(), so both meters are drawn as vectors here.
        meter.paint (g);
        return image;
    };

    for (const auto& placement : { LevelMeter::inputPlacement, LevelMeter::outputPlacement })
        for (const auto scale : { 1.0f, 1.2f, 2.0f })
            for (const auto& c : levelCases)
            {
                // Never advanced, so it differs from the other meter only in what the levels
                // changed; the face is common to both and cancels out.
                const LevelMeter resting (placement, look().monoRegular);
                LevelMeter meter (placement, look().monoRegular);
                meter.advance (c.left, c.right, 1.0f / 60.0f);
                for (auto t = 0.0f; t < c.silenceAfter; t += 1.0f / 60.0f)
                    meter.advance (0.0f, 0.0f, 1.0f / 60.0f);

                const auto before = paintAround (resting, scale), after = paintAround (meter, scale);
                // Rounded outwards, so a pixel the live area covers only in part still counts as
                // inside. Both images start at the content's origin, so these coordinates index
                // their pixels without an offset.
                const auto live = (meter.getLiveArea().toFloat() * scale).getSmallestIntegerContainer();
                const juce::Image::BitmapData a (before, juce::Image::BitmapData::readOnly),
                    b (after, juce::Image::BitmapData::readOnly);
                int outside = 0;

                for (int y = 0; y < before.getHeight(); ++y)
                    for (int x = 0; x < before.getWidth(); ++x)
                        if (a.getPixelColour (x, y) != b.getPixelColour (x, y) && !live.contains (x, y))
                            ++outside;

                EXPECT_EQ (outside, 0)
                    << c.name << " at scale " << scale << (placement.labelsRight ? ", input" : ", output");
            }
}
