/*
 * Pins down how the meter moves and what it draws. The ballistics tests feed loud or bad input
 * into meter::advance and compare the resulting MeterChannel with values worked out in decibels
 * and seconds; several go through afterSilence, so a case needs little more than an input and a
 * duration. The fall rates, hold and lamp times stand here as plain numbers and have to change
 * together with the ballistics. The last test passes advanced channels to LevelMeter::drawLive on
 * an in-memory image and reads single pixels back.
 */
#include "editor/LevelMeter.h"
#include "editor/MeterBallistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using meter::MeterChannel;

float dbOf (float gain)
{
    // A gain of zero gives minus infinity, so the fall cases have to end above the -60 dB floor:
    // the longest, 2.0 s, leaves the bar at -48 dB.
    return 20.0f * std::log10 (gain);
}

// One loud tick, then `seconds` of silence in ticks of `dt`.
MeterChannel afterSilence (float loud, float seconds, float dt)
{
    MeterChannel c;
    // A time step of zero sets the loud level without using up any hold, fall or lamp time, so
    // `seconds` counts from this peak.
    meter::advance (c, loud, 0.0f);
    // The last tick is cut to the time that remains, so the steps add up to `seconds`. The small
    // margin keeps rounding in t from adding a sliver of a tick, and zero seconds runs no tick.
    for (auto t = 0.0f; t < seconds - 1.0e-4f; t += dt)
        meter::advance (c, 0.0f, std::min (dt, seconds - t));
    return c;
}

struct FallCase
{
    float seconds, dt;
};

class MeterFall : public ::testing::TestWithParam<FallCase>
{
};

TEST_P (MeterFall, BarFallsAt24dBPerSecondAndPeakHoldsOneSecondThenFallsAt12)
{
    const auto [seconds, dt] = GetParam();
    const auto c = afterSilence (1.0f, seconds, dt);

    EXPECT_NEAR (dbOf (c.level), -24.0f * seconds, 0.05f);

    // The single step of 1.5 s crosses the end of the hold: 1 s is held and 0.5 s falls, so the
    // peak is at -6 dB while the bar is at -36 dB.
    const auto expectedPeakDb = -12.0f * std::max (seconds - 1.0f, 0.0f);
    EXPECT_NEAR (dbOf (c.peak), expectedPeakDb, 0.05f);
    EXPECT_NEAR (c.holdTime, std::max (1.0f - seconds, 0.0f), 1.0e-4f);
}

// The same times in one step and in display ticks: the ballistics depend on elapsed time only.
INSTANTIATE_TEST_SUITE_P (ElapsedTime, MeterFall,
                          ::testing::Values (FallCase{ 0.5f, 0.5f }, FallCase{ 0.5f, 1.0f / 60.0f },
                                             FallCase{ 0.9f, 1.0f / 60.0f }, FallCase{ 1.5f, 1.5f },
                                             FallCase{ 1.5f, 1.0f / 60.0f }, FallCase{ 2.0f, 0.1f }));

TEST (MeterBallistics, ClipLampShowsForOneAndAHalfSecondsFromTheLastFullScalePeak)
{
    struct Case
    {
        float input, secondsAfter;
        bool lit;
    };

    // 1.45 s and 1.55 s bracket the lamp time by three ticks each side. Input above 1.0 lights the
    // lamp too, while 0.999 does not.
    for (const auto& [input, secondsAfter, lit] :
         { Case{ 1.0f, 0.0f, true }, Case{ 1.0f, 1.45f, true }, Case{ 1.0f, 1.55f, false },
           Case{ 1.7f, 1.0f, true }, Case{ 0.999f, 0.0f, false } })
    {
        const auto c = afterSilence (input, secondsAfter, 1.0f / 60.0f);
        EXPECT_EQ (c.clipTime > 0.0f, lit) << "input " << input << " after " << secondsAfter << " s";
    }
}

TEST (MeterBallistics, NothingBelowMinus60dBIsShown)
{
    MeterChannel quiet;
    meter::advance (quiet, 0.00099f, 0.016f);
    EXPECT_EQ (quiet.level, 0.0f);
    EXPECT_EQ (quiet.peak, 0.0f);
    EXPECT_EQ (quiet.holdTime, 0.0f);

    // A fall below the floor ends at exactly zero rather than creeping on.
    const auto c = afterSilence (1.0f, 2.6f, 1.0f / 60.0f);
    // The bar needs 60 / 24 = 2.5 s to reach the floor, so 2.6 s is just past it. The peak needs 1
    // + 60 / 12 = 6 s, hence 6.1 s below.
    EXPECT_EQ (c.level, 0.0f);
    EXPECT_GT (c.peak, 0.0f);
    EXPECT_EQ (afterSilence (1.0f, 6.1f, 1.0f / 60.0f).peak, 0.0f);
    EXPECT_EQ (afterSilence (1.0f, 6.1f, 1.0f / 60.0f).holdTime, 0.0f);
}

TEST (MeterBallistics, BadInputsAndTimesAreHarmless)
{
    for (const auto bad :
         { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -0.5f })
    {
        MeterChannel c;
        meter::advance (c, bad, 0.016f);
        EXPECT_EQ (c.level, 0.0f);
        EXPECT_EQ (c.peak, 0.0f);
        // Infinity counts as silence here, not as a very loud peak, so it must not light the lamp.
        EXPECT_EQ (c.clipTime, 0.0f);
    }

    EXPECT_EQ (meter::tickSeconds (std::numeric_limits<double>::quiet_NaN()), 0.0f);
    EXPECT_EQ (meter::tickSeconds (-3.0), 0.0f);
    EXPECT_EQ (meter::tickSeconds (600.0), 60.0f);
    EXPECT_FLOAT_EQ (meter::tickSeconds (0.016), 0.016f);

    // A long stall (a minute) clears everything without overflowing the gain to NaN.
    auto c = afterSilence (1.0f, 0.0f, 1.0f);
    // At 24 dB per second this one step is a fall of 1440 dB.
    meter::advance (c, 0.0f, 60.0f);
    EXPECT_EQ (c.level, 0.0f);
    EXPECT_EQ (c.peak, 0.0f);
    EXPECT_EQ (meter::gainOfDecibels (-100.0f), 0.0f);
}

TEST (MeterBallistics, SegmentsLightFromMinus60ToFullScale)
{
    struct Case
    {
        float level;
        int lit;
    };

    const auto t = [] (int j) { return meter::segmentThresholdGain (j); };
    // A segment lights at its threshold, not above it: at t (9) segments 0 to 9 are lit, which
    // makes 10, and just below it 9. Levels over full scale stay at 18.
    for (const auto& [level, lit] :
         { Case{ 0.0f, 0 }, Case{ 0.000999f, 0 }, Case{ 0.001f, 1 }, Case{ t (9) * 0.999f, 9 },
           Case{ t (9), 10 }, Case{ t (17) * 0.999f, 17 }, Case{ 1.0f, 18 }, Case{ 4.0f, 18 } })
        EXPECT_EQ (meter::litSegments (level), lit) << "level " << level;

    // Eighteen segments share 60 dB, so the last starts at -60 + 17 * 60 / 18 dB.
    EXPECT_NEAR (meter::segmentThresholdDb (17), -3.3333f, 1.0e-3f);
    EXPECT_FLOAT_EQ (meter::levelY (0.0f), 2.8f);
    EXPECT_FLOAT_EQ (meter::levelY (-60.0f), 57.2f);
    EXPECT_FLOAT_EQ (meter::levelY (-90.0f), 57.2f);
}

// The live drawing at full scale: the warm top segment, the red 0 dB peak marker and the lamp.
TEST (LevelMeterDrawing, FullScaleLightsTheWarmTopSegmentTheRedPeakMarkerAndTheClipLamp)
{
    meter::StereoChannels channels{};
    for (auto& c : channels)
        meter::advance (c, 1.0f, 0.016f);

    constexpr float zoom = 10.0f;
    juce::Image image (juce::Image::ARGB, (int) (20 * zoom), (int) (64 * zoom), true,
                       juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        // The drawing's origin lands 10 units right and 5 down, which leaves room for the lamp at
        // negative y; `pixel` below repeats this mapping and must change with it.
        g.addTransform (juce::AffineTransform::translation (10.0f, 5.0f).scaled (zoom));
        LevelMeter::drawLive (g, channels, juce::Colour (0xff42b9ff));
    }

    const auto pixel = [&] (float x, float y)
    { return image.getPixelAt ((int) ((x + 10.0f) * zoom), (int) ((y + 5.0f) * zoom)); };
    const auto middleOf = [] (int j) { return meter::segmentTop (j) + meter::segmentHeight * 0.3f; };

    for (const auto left : meter::channelLeft)
    {
        const auto x = left + meter::segmentWidth / 2.0f;
        const auto top = pixel (x, middleOf (17)), bottom = pixel (x, middleOf (0));
        EXPECT_GT (top.getRed(), top.getBlue()) << "top segment is warm";
        EXPECT_GT (bottom.getBlue(), bottom.getRed()) << "bottom segment is blue";
        EXPECT_EQ (pixel (x, meter::levelY (0.0f)).getARGB(), 0xffff7770u) << "peak marker at 0 dB";
    }

    EXPECT_EQ (pixel (0.0f, -2.7f).getARGB(), 0xffff8b7eu) << "clip lamp";
}
} // namespace
