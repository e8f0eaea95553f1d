#include "controls/knobframes/KnobFrameBank.h"
#include "controls/knobframes/KnobRaycaster.h"
#include "controls/knobframes/KnobShadingMath.h"
#include "controls/knobframes/TimeKnobRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using namespace varevid::knob;

constexpr double pi = juce::MathConstants<double>::pi;

/** Knob radius in pixels for a frame of the given side (frames span 1.29 knob radii either side). */
double knobRadiusPixels (int side)
{
    return side / 2.0 / 1.29;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight() || a.getFormat() != b.getFormat())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y),
                         (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}

void expectSameBanks (const FrameBank& a, const FrameBank& b)
{
    ASSERT_EQ (a.frames.size(), b.frames.size());
    for (size_t k = 0; k < a.frames.size(); ++k)
        ASSERT_TRUE (samePixels (a.frames[k], b.frames[k])) << "frame " << k;
}

/** Visits every pixel with its distance from the image centre in knob radii. */
void forEachPixel (const juce::Image& image,
                   const std::function<void (int, int, double, juce::Colour)>& visit)
{
    const auto radius = knobRadiusPixels (image.getWidth());
    const auto centre = image.getWidth() / 2.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            visit (x, y, std::hypot (x + 0.5 - centre, y + 0.5 - centre) / radius, image.getPixelAt (x, y));
}

/** Direction (degrees clockwise from up) of the brightness-weighted centroid of the brightest pixels
    within a ring of the knob: where a light pointer or marker sits. */
double brightestDirection (const juce::Image& frame, double innerRadius, double outerRadius)
{
    float brightest = 0.0f;
    forEachPixel (frame,
                  [&] (int, int, double r, juce::Colour c)
                  {
                      if (r > innerRadius && r < outerRadius)
                          brightest = std::max (brightest, c.getBrightness());
                  });

    double sx = 0.0, sy = 0.0;
    const auto centre = frame.getWidth() / 2.0;
    forEachPixel (frame,
                  [&] (int x, int y, double r, juce::Colour c)
                  {
                      if (r > innerRadius && r < outerRadius && c.getBrightness() > 0.8f * brightest)
                      {
                          sx += x + 0.5 - centre;
                          sy += y + 0.5 - centre;
                      }
                  });

    return juce::radiansToDegrees (std::atan2 (sx, -sy));
}

double angleDifference (double a, double b)
{
    return std::abs (std::remainder (a - b, 360.0));
}

struct PointerCase
{
    int frame;
    double degrees;
};

constexpr PointerCase pointerCases[] = { { 0, 180.0 }, { 120, 0.0 }, { 180, 90.0 }, { 240, 180.0 } };
} // namespace

TEST (KnobFrameBank, FrameIndexFoldsAnglesIntoOneTurnAndClamps)
{
    struct Case
    {
        double angle;
        int index;
    };

    const Case cases[] = {
        { 0.0, 120 },
        { -pi, 0 },
        { pi, 240 },
        { pi / 2.0, 180 },
        { -pi / 2.0, 60 },
        { 1.2 * pi, 24 },
        { 2.8 * pi, 216 },
        { 3.0 * pi, 0 },
        { 2.0 * pi + 0.3, 131 },
        { -2.0 * pi, 120 },
        { 1.0e3 * pi, 120 },
        { -7.0 * pi + 0.01, 0 },
        { -7.0 * pi + 0.03, 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FrameBank::frameIndexForAngle (c.angle), c.index) << "angle " << c.angle;

    for (int k = 0; k < FrameBank::numFrames; ++k)
        EXPECT_EQ (FrameBank::frameIndexForAngle (FrameBank::angleOfFrame (k)), k);
}

TEST (KnobFrameBank, EmptyBankGivesAnInvalidFrame)
{
    const FrameBank empty;
    EXPECT_FALSE (empty.frameForAngle (0.3).isValid());
}

TEST (KnobFrameRenderer, SizesAreClamped)
{
    EXPECT_EQ (graphiteFrameSize (5), 32);
    EXPECT_EQ (graphiteFrameSize (192), 192);
    EXPECT_EQ (graphiteFrameSize (1000), 384);
    EXPECT_EQ (timeKnobFrameSize (5), 64);
    EXPECT_EQ (timeKnobFrameSize (256), 256);
    EXPECT_EQ (timeKnobFrameSize (1000), 384);

    const auto graphite = renderGraphiteKnobBank (8, 2);
    ASSERT_EQ (graphite.frames.size(), (size_t) FrameBank::numFrames);
    EXPECT_EQ (graphite.frames.front().getBounds(), juce::Rectangle<int> (32, 32));

    const auto timeKnob = renderTimeKnobBank (8, 2);
    ASSERT_EQ (timeKnob.frames.size(), (size_t) FrameBank::numFrames);
    EXPECT_EQ (timeKnob.frames.back().getBounds(), juce::Rectangle<int> (64, 64));
    EXPECT_EQ (timeKnob.frames.back().getFormat(), juce::Image::ARGB);
}

TEST (KnobFrameRenderer, RenderingIsDeterministicAndIndependentOfThreads)
{
    const auto graphite = renderGraphiteKnobBank (48, 1);
    expectSameBanks (graphite, renderGraphiteKnobBank (48, 1));
    expectSameBanks (graphite, renderGraphiteKnobBank (48, 5));

    const auto timeKnob = renderTimeKnobBank (64, 1);
    expectSameBanks (timeKnob, renderTimeKnobBank (64, 1));
    expectSameBanks (timeKnob, renderTimeKnobBank (64, 5));

    for (const auto profile : { KnobProfile::tallKnob, KnobProfile::lowDome })
        EXPECT_TRUE (samePixels (renderKnobShadowImage (profile, 1), renderKnobShadowImage (profile, 3)));
}

TEST (KnobFrameRenderer, FramesTurnTheKnob)
{
    // Consecutive frames differ, and frames a half turn apart are not mirror copies of each other
    // (the light stays put while the knob turns).
    const auto bank = renderGraphiteKnobBank (48, 2);
    EXPECT_FALSE (samePixels (bank.frames[100], bank.frames[101]));
    EXPECT_FALSE (samePixels (bank.frames[0], bank.frames[120]));
}

TEST (KnobFrameRenderer, GraphitePointerMarkerPointsAtTheFrameAngle)
{
    const auto bank = getKnobFrameBank();
    ASSERT_EQ (bank, getKnobFrameBank());

    for (const auto& c : pointerCases)
    {
        // The light marker on the skirt, between 0.80 and 0.97 knob radii.
        const auto direction = brightestDirection (bank->frames[(size_t) c.frame], 0.8, 0.97);
        EXPECT_LT (angleDifference (direction, c.degrees), 3.0)
            << "frame " << c.frame << " points at " << direction;
    }
}

TEST (KnobFrameRenderer, TimeKnobPointerLinePointsAtTheFrameAngle)
{
    const auto bank = getTimeKnobFrameBank();
    ASSERT_EQ (bank->frames.front().getWidth(), 256);

    for (const auto& c : pointerCases)
    {
        const auto direction = brightestDirection (bank->frames[(size_t) c.frame], 0.78, 0.92);
        EXPECT_LT (angleDifference (direction, c.degrees), 3.0)
            << "frame " << c.frame << " points at " << direction;
    }
}

TEST (KnobFrameRenderer, PixelsWhoseSamplesAllMissAreTransparent)
{
    // Pixels further than one pixel beyond the knob's unit radius have no sample on the knob.
    const auto graphite = getKnobFrameBank();
    const auto timeKnob = getTimeKnobFrameBank();

    for (const auto* bank : { graphite.get(), timeKnob.get() })
    {
        for (const auto k : { 0, 77, 240 })
        {
            const auto& frame = bank->frames[(size_t) k];
            const auto onePixel = 1.0 / knobRadiusPixels (frame.getWidth());
            int opaque = 0, partial = 0, transparentOutside = 0, outside = 0;

            forEachPixel (frame,
                          [&] (int, int, double r, juce::Colour c)
                          {
                              if (r > 1.0 + onePixel)
                              {
                                  ++outside;
                                  transparentOutside += c.getARGB() == 0 ? 1 : 0;
                              }
                              if (r < 0.95)
                                  opaque += c.getAlpha() == 255 ? 0 : 1;
                              if (c.getAlpha() > 0 && c.getAlpha() < 255)
                                  ++partial;
                          });

            EXPECT_EQ (transparentOutside, outside) << "frame " << k;
            EXPECT_EQ (opaque, 0) << "frame " << k << ": the knob itself is opaque";
            EXPECT_GT (partial, 0) << "frame " << k << ": the rim is antialiased";
        }
    }
}

TEST (KnobFrameRenderer, ShadowIsDarkUnderTheKnobAndFallsTowardsTheLightsOppositeSide)
{
    for (const auto lowDome : { false, true })
    {
        const auto& shadow = getKnobShadowImage (lowDome);
        ASSERT_EQ (shadow.getBounds(), juce::Rectangle<int> (384, 384));
        ASSERT_EQ (&shadow, &getKnobShadowImage (lowDome));

        // 2.25 knob radii either side of the centre.
        const auto radius = 384.0 / 2.0 / 2.25;
        const auto alphaAt = [&] (double dx, double dy) {
            return shadow.getPixelAt ((int) (192.0 + dx * radius), (int) (192.0 + dy * radius))
                .getFloatAlpha();
        };

        for (const auto& [dx, dy] :
             { std::pair{ 0.0, 0.0 }, { 0.6, 0.0 }, { -0.6, 0.3 }, { 0.0, -0.9 }, { 0.5, 0.8 } })
            EXPECT_NEAR (alphaAt (dx, dy), 0.81, 0.01) << "under the knob at " << dx << ", " << dy;

        for (const auto& [x, y] : { std::pair{ 0, 0 }, { 383, 0 }, { 0, 383 }, { 383, 383 } })
            EXPECT_LT (shadow.getPixelAt (x, y).getFloatAlpha(), 0.004f) << "corner " << x << ", " << y;

        // Walking out from the centre, the shadow fades sooner upwards than downwards.
        const auto reach = [&] (int direction)
        {
            int distance = 0;
            while (distance < 191 &&
                   shadow.getPixelAt (192, 192 + direction * distance).getFloatAlpha() > 0.1f)
                ++distance;
            return distance;
        };
        EXPECT_GT (reach (+1), reach (-1) + 5) << (lowDome ? "low dome" : "tall knob");

        // Left and right are mirror images.
        for (int y = 0; y < 384; y += 17)
            for (int x = 0; x < 192; x += 13)
                ASSERT_EQ (shadow.getPixelAt (x, y).getARGB(), shadow.getPixelAt (383 - x, y).getARGB());
    }

    // The tall knob casts the longer shadow.
    const auto length = [] (const juce::Image& s)
    {
        int y = 192;
        while (y < 383 && s.getPixelAt (192, y).getFloatAlpha() > 0.1f)
            ++y;
        return y;
    };
    EXPECT_GT (length (getKnobShadowImage (false)), length (getKnobShadowImage (true)));
}

TEST (KnobFrameRenderer, BankFramesMatchFramesShadedEverywhere)
{
    // The bank takes half the knob's hits and light from their mirror images, shades a frame only
    // where the flutes, the pointer or the marker can change it, and reuses the flutes of the frame
    // ten before; a frame traced sample by sample and shaded everywhere for its own angle must come
    // out the same. Frames either side of the half turn, across a flute period, at the size the
    // editor asks for and at odd sizes, where the pixels sit differently on the knob.
    for (const auto size : { 192, 48, 77 })
    {
        const auto bank = renderGraphiteKnobBank (size, 2);
        for (const auto k : { 0, 1, 9, 10, 11, 37, 119, 120, 180, 239, 240 })
            EXPECT_TRUE (samePixels (bank.frames[(size_t) k],
                                     renderGraphiteKnobFrame (size, FrameBank::angleOfFrame (k))))
                << "size " << size << ", frame " << k;
    }
}

TEST (KnobFrameRenderer, ShadowPixelsAreTheMeanOfTheirSamples)
{
    // The image skips whole blocks of samples under the knob and far from it; every pixel must still
    // be what the mean alpha of its four samples gives.
    constexpr int size = 384;
    const auto coordinate = [] (int index) { return (index + 0.5 - size) / size * 2.25; };

    for (const auto profile : { KnobProfile::tallKnob, KnobProfile::lowDome })
    {
        const auto image = renderKnobShadowImage (profile, 2);
        const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
        int wrong = 0;

        for (int py = 0; py < size; ++py)
        {
            for (int px = 0; px < size; ++px)
            {
                double sum = 0.0;
                for (const auto& [dy, dx] : { std::pair{ 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 } })
                    sum += knobShadowAlphaAt (profile, coordinate (2 * px + dx), -coordinate (2 * py + dy));

                const auto expected = juce::Colours::black.withAlpha ((float) (sum / 4.0)).getPixelARGB();
                const auto actual =
                    *reinterpret_cast<const juce::PixelARGB*> (bitmap.getPixelPointer (px, py));
                if (actual.getNativeARGB() != expected.getNativeARGB() && wrong++ == 0)
                    ADD_FAILURE() << "pixel " << px << ", " << py << " has alpha " << (int) actual.getAlpha()
                                  << " instead of " << (int) expected.getAlpha();
            }
        }

        EXPECT_EQ (wrong, 0) << (profile == KnobProfile::lowDome ? "low dome" : "tall knob");
    }
}

TEST (KnobShadingMath, ErfcMatchesTheLibraryFunction)
{
    double worst = 0.0;
    for (double x = -8.0; x < 30.0; x += 0.000731)
        worst = std::max (worst, std::abs (varevid::knob::erfc (x) - std::erfc (x)));
    EXPECT_LT (worst, 1.0e-13);

    EXPECT_EQ (varevid::knob::erfc (-6.0), 2.0);
    EXPECT_EQ (varevid::knob::erfc (-1.0e300), 2.0);
    EXPECT_EQ (varevid::knob::erfc (28.0), 0.0);
    EXPECT_EQ (varevid::knob::erfc (std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_TRUE (std::isnan (varevid::knob::erfc (std::numeric_limits<double>::quiet_NaN())));
}
