/*
 * Checks what the processor tells its host and the times it derives from its parameters: the
 * effective delay, the locked loop time and the tail length. A fake play head supplies the tempo,
 * which the processor picks up only while it handles a block, so the tempo tests play a short
 * silent block before reading a result. Changes to parameters alone show at once, without a block.
 */
#include "processor/DelayProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class Transport : public juce::AudioPlayHead
{
public:
    // Covers three situations a host can present: no position at all, a position without a tempo,
    // and a position with one. The tempo is passed on unfiltered, so bad values reach the
    // processor.
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!hasPosition)
            return {};

        PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        info.setIsPlaying (true);
        return info;
    }

    bool hasPosition = true;
    std::optional<double> bpm;
};

class ProcessorShell : public ::testing::Test
{
protected:
    void set (const char* parameterId, float plainValue)
    {
        auto* parameter = processor.presetState.getParameter (parameterId);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // One block with the given host tempo, so the processor reads the play head.
    void playBlockAt (std::optional<double> bpm, bool hasPosition = true)
    {
        transport.bpm = bpm;
        transport.hasPosition = hasPosition;
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    void SetUp() override
    {
        // The play head is attached before any block runs, and prepareToPlay has to come before
        // the first processBlock.
        processor.setPlayHead (&transport);
        processor.prepareToPlay (48000.0, 64);
    }

    DelayProcessor processor;
    Transport transport;
};
} // namespace

TEST_F (ProcessorShell, AnswersTheHostsBasicQuestions)
{
    EXPECT_EQ (processor.getName(), "Kelvo");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getLatencySamples(), 0);
    ASSERT_NE (processor.getBypassParameter(), nullptr);
    EXPECT_EQ (processor.getBypassParameter(), processor.presetState.getParameter ("bypass"));
}

TEST_F (ProcessorShell, SyncedDelayFollowsDivisionAndTempo)
{
    struct Case
    {
        int division;
        double bpm;
        float ms;
    };

    // A beat lasts 60000 / BPM ms and the division scales it: at 120 BPM a beat is 500 ms, so
    // division 6 is one beat and division 5 three quarters of one, 375 ms. Division 0 is a quarter
    // beat, 50 ms at 300 BPM.
    const Case cases[] = {
        { 6, 120.0, 500.0f },     { 10, 15.0, 4000.0f },  { 0, 300.0, 50.0f },  { 5, 120.0, 375.0f },
        { 1, 120.0, 166.66667f }, { 7, 90.0, 888.8889f }, { 8, 60.0, 1500.0f }, { 0, 999.0, 15.015015f },
    };

    for (const auto& c : cases)
    {
        set ("division", (float) c.division);
        playBlockAt (c.bpm);
        EXPECT_NEAR (processor.getEffectiveDelayMs(), c.ms, 1.0e-3f)
            << "division " << c.division << " at " << c.bpm;
    }

    set ("sync", 0.0f);
    set ("delayMs", 1234.5f);
    EXPECT_FLOAT_EQ (processor.getEffectiveDelayMs(), 1234.5f);
}

TEST_F (ProcessorShell, KeepsTheLastGoodTempo)
{
    // No block has been played yet, so this is the starting tempo: three quarters of a 500 ms
    // beat. At 100 BPM the same division gives 0.75 * 600 = 450 ms.
    EXPECT_FLOAT_EQ (processor.getEffectiveDelayMs(), 375.0f) << "120 BPM until a host says otherwise";

    playBlockAt (100.0);
    const auto at100 = processor.getEffectiveDelayMs();
    EXPECT_FLOAT_EQ (at100, 450.0f);

    // Zero, negative and non-finite tempos would give a useless delay time, so the previous tempo
    // has to stay in force.
    for (const auto bad : { 0.0, -10.0, std::nan (""), std::numeric_limits<double>::infinity() })
    {
        playBlockAt (bad);
        EXPECT_FLOAT_EQ (processor.getEffectiveDelayMs(), at100) << bad;
    }

    playBlockAt (std::nullopt);
    EXPECT_FLOAT_EQ (processor.getEffectiveDelayMs(), at100) << "no tempo in the position";
    playBlockAt (std::nullopt, false);
    EXPECT_FLOAT_EQ (processor.getEffectiveDelayMs(), at100) << "no position";
}

// The offset is a percentage of the delay: 500 * 1.10 = 550. The result is then held to 1 to 4000
// ms, so 4000 * 1.25 = 5000 comes back as 4000 and 0.75 as 1.
TEST_F (ProcessorShell, LockedLoopTimeIsOffsetAndClamped)
{
    set ("sync", 0.0f);
    set ("delayMs", 500.0f);
    set ("lockTimeOffset", 10.0f);
    EXPECT_FLOAT_EQ (processor.getLockedLoopMs(), 550.0f);
    set ("lockTimeOffset", -25.0f);
    EXPECT_FLOAT_EQ (processor.getLockedLoopMs(), 375.0f);
    set ("delayMs", 4000.0f);
    set ("lockTimeOffset", 25.0f);
    EXPECT_FLOAT_EQ (processor.getLockedLoopMs(), 4000.0f);
    set ("delayMs", 1.0f);
    set ("lockTimeOffset", -25.0f);
    EXPECT_FLOAT_EQ (processor.getLockedLoopMs(), 1.0f);
}

TEST_F (ProcessorShell, TailCountsRepeatsDownToSixtyDecibels)
{
    EXPECT_NEAR (processor.getTailLengthSeconds(), 8 * 0.375 + 1.2, 1e-9);

    set ("feedback", 0.0f);
    EXPECT_NEAR (processor.getTailLengthSeconds(), 0.375 + 1.2, 1e-9);

    set ("sync", 0.0f);
    set ("delayMs", 4000.0f);
    set ("feedback", 0.95f);
    // Repeats are counted until the level is down to a thousandth: 0.95 to the power 134 is still
    // just above 0.001, and 135 is below it. Each repeat lasts one delay time, and a fixed 1.2 s
    // is added.
    EXPECT_NEAR (processor.getTailLengthSeconds(), 135 * 4.0 + 1.2, 1e-6);

    // With the lock on, the tail is reported as endless, whatever the feedback.
    set ("lock", 1.0f);
    EXPECT_TRUE (std::isinf (processor.getTailLengthSeconds()));
}
