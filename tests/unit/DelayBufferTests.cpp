#include "dsp/DelayBuffer.h"

#include <gtest/gtest.h>

#include <limits>

using kelvo::dsp::DelayBuffer;

TEST (DelayBuffer, UsedLengthCoversFourSecondsUpTo192kHz)
{
    struct Case
    {
        double rate;
        int length;
    };

    for (auto c : { Case{ 44100.0, 176402 }, Case{ 48000.0, 192002 }, Case{ 96000.0, 384002 },
                    Case{ 192000.0, 768002 }, Case{ 384000.0, 768002 } })
        EXPECT_EQ (kelvo::dsp::usedDelayLength (c.rate), c.length) << c.rate;
}

TEST (DelayBuffer, ReadInterpolatesLinearlyBehindTheWritePosition)
{
    DelayBuffer line;
    constexpr int used = 100;

    for (int i = 0; i < used; ++i)
        line.write (1, i, (float) i);

    EXPECT_FLOAT_EQ (line.read (1, 50, 10.0f, used), 40.0f);
    EXPECT_FLOAT_EQ (line.read (1, 50, 10.25f, used), 39.75f);
    // Behind index 0 the read wraps to the end of the used part, not of the allocation.
    EXPECT_FLOAT_EQ (line.read (1, 3, 5.0f, used), 98.0f);
    // Between the last used sample and the first one.
    EXPECT_FLOAT_EQ (line.read (1, 1, 1.5f, used), 99.0f * 0.5f);
    EXPECT_FLOAT_EQ (line.read (0, 50, 10.0f, used), 0.0f);
}

TEST (DelayBuffer, NonFiniteSamplesNeverEnterOrLeaveTheLine)
{
    DelayBuffer line;
    constexpr int used = 16;

    line.write (0, 4, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (line.getChannel (0)[4], 0.0f);
    line.write (0, 5, std::numeric_limits<float>::infinity());
    EXPECT_EQ (line.getChannel (0)[5], 0.0f);

    // Memory poisoned behind the line's back still reads as silence.
    line.getChannel (0)[6] = std::numeric_limits<float>::infinity();
    line.getChannel (0)[7] = 2.0f;
    EXPECT_FLOAT_EQ (line.read (0, 10, 3.5f, used), 1.0f);
}
