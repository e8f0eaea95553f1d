#include "processor/DelayProcessor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{
// The text must be well-formed XML, because the parsed result is used without a check.
juce::MemoryBlock blockFor (const juce::String& xmlText)
{
    const auto xml = juce::parseXML (xmlText);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

void restore (DelayProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

// The raw parameter value is an atomic in plain units, so no conversion from the 0 to 1 range is
// needed.
float plain (DelayProcessor& processor, const char* parameterId)
{
    return processor.presetState.getRawParameterValue (parameterId)->load();
}

void set (DelayProcessor& processor, const char* parameterId, float plainValue)
{
    auto* parameter = processor.presetState.getParameter (parameterId);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}
} // namespace

TEST (PresetState, MirrorsThePresetNameFromTheRootOnly)
{
    DelayProcessor processor;
    auto& state = processor.presetState;
    EXPECT_EQ (state.getPresetName(), "INIT");

    state.setPresetName ("Tape Slap", nullptr);
    EXPECT_EQ (state.getPresetName(), "Tape Slap");

    // Puts the same property on the first child, to show that a change below the root does not
    // reach the name.
    state.state.getChild (0).setProperty ("vantrelPresetName", "Not a name", nullptr);
    EXPECT_EQ (state.getPresetName(), "Tape Slap") << "a property on a PARAM child is not the preset name";

    // Starts a fresh transaction so that the undo takes back "Second" alone.
    processor.undoManager.beginNewTransaction();
    state.setPresetName ("Second", &processor.undoManager);
    EXPECT_EQ (state.getPresetName(), "Second");
    processor.undoManager.undo();
    EXPECT_EQ (state.getPresetName(), "Tape Slap") << "a name written through the undo manager is undone";
}

TEST (PresetState, RestoreFollowsTheStoredTreeOnly)
{
    DelayProcessor processor;
    processor.presetState.setPresetName ("Before", nullptr);
    set (processor, "feedback", 0.8f);
    set (processor, "mix", 0.9f);
    processor.undoManager.beginNewTransaction();
    // width has no child in the stored tree either, so this last edit must survive the restore
    // even though it can no longer be undone.
    set (processor, "width", 0.2f);

    // mix has a child without a value (its default), feedback has no child (kept), an unknown ID is harmless.
    restore (processor, blockFor (R"(<PARAMS><PARAM id="mix"/><PARAM id="delayMs" value="800"/>)"
                                  R"(<PARAM id="nonsense" value="3"/></PARAMS>)"));

    EXPECT_FLOAT_EQ (plain (processor, "mix"), 0.5f);
    EXPECT_FLOAT_EQ (plain (processor, "feedback"), 0.8f);
    EXPECT_FLOAT_EQ (plain (processor, "delayMs"), 800.0f);
    EXPECT_FLOAT_EQ (plain (processor, "width"), 0.2f);
    EXPECT_EQ (processor.presetState.getPresetName(), "INIT") << "the stored root has no name";
    EXPECT_FALSE (processor.undoManager.canUndo()) << "a restore clears the undo history";
}

TEST (PresetState, RestoreForcesLockOffAndBringsLateParametersToZero)
{
    DelayProcessor processor;
    // These four are missing from the stored tree below. In contrast to feedback in the previous
    // test, they are not kept but go to 0, so an older state does not inherit them from the
    // current session.
    set (processor, "filterEnv", 3.0f);
    set (processor, "lockJitter", 1.0f);
    set (processor, "lockTimeOffset", 20.0f);
    set (processor, "inGain", -6.0f);

    restore (processor,
             blockFor (R"(<PARAMS vantrelPresetName="Old Song"><PARAM id="lock" value="1"/></PARAMS>)"));

    for (auto* parameterId : { "lock", "filterEnv", "lockJitter", "lockTimeOffset", "inGain" })
        EXPECT_EQ (plain (processor, parameterId), 0.0f) << parameterId;

    EXPECT_EQ (processor.presetState.getPresetName(), "Old Song");
}

TEST (PresetState, SaveWritesTheCurrentValuesAndName)
{
    DelayProcessor processor;
    set (processor, "delayMs", 1234.5f);
    processor.presetState.setPresetName ("Saved", nullptr);

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("vantrelPresetName"), "Saved");
    // 1234.5 has an exact float form, so the stored double can be compared without a tolerance.
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "delayMs")->getDoubleAttribute ("value"), 1234.5);

    // A second processor has nothing but the block to work from, which proves that the block is
    // complete.
    DelayProcessor other;
    restore (other, block);
    EXPECT_FLOAT_EQ (plain (other, "delayMs"), 1234.5f);
    EXPECT_EQ (other.presetState.getPresetName(), "Saved");
}

// Hosts may save and restore from their own threads while the editor reads the name.
TEST (PresetState, SaveRestoreAndNameReadsFromSeveralThreadsStayConsistent)
{
    DelayProcessor processor;
    const auto first =
        blockFor (R"(<PARAMS vantrelPresetName="First"><PARAM id="feedback" value="0.1"/></PARAMS>)");
    const auto second =
        blockFor (R"(<PARAMS vantrelPresetName="Second"><PARAM id="feedback" value="0.9"/></PARAMS>)");
    std::atomic<bool> stop{ false };
    // Counts failures from two threads, odd names as well as incomplete saves, and is checked only
    // once both workers have finished.
    std::atomic<int> oddNames{ 0 };

    std::thread restorer (
        [&]
        {
            // The two states alternate, so each restore really changes the name and feedback.
            for (int i = 0; i < 300; ++i)
                restore (processor, (i % 2) == 0 ? first : second);
            stop = true;
        });
    std::thread saver (
        [&]
        {
            while (!stop)
            {
                juce::MemoryBlock block;
                processor.getStateInformation (block);
                const auto xml =
                    juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
                // A complete save has one child for each of the 24 parameters, so adding a
                // parameter means changing this number.
                if (xml == nullptr || xml->getNumChildElements() != 24)
                    ++oddNames;
            }
        });

    while (!stop)
    {
        // "INIT" is valid as well, since the first restore may not have run yet. Anything else
        // would be a name read halfway through a change.
        const auto name = processor.presetState.getPresetName();
        if (name != "INIT" && name != "First" && name != "Second")
            ++oddNames;
    }

    // Both threads use the processor and the counters by reference, so they must end before the
    // result is read and those locals are destroyed.
    restorer.join();
    saver.join();
    EXPECT_EQ (oddNames.load(), 0);
}

// Inside a host the processor is built and destroyed on a host thread while JUCE's message thread
// runs the parameter state's timer, which the JUCE base starts in its constructor and stops in its
// destructor. ThreadSanitizer reported the timer call racing the construction of PresetState. The
// test's main thread is the message thread here, dispatching while another thread builds, uses and
// destroys processors. JUCE's dispatch loop cannot be restarted once stopped, so this runs in a
// process of its own (a death test that must live), where a sanitizer's report also shows.
void buildAndDestroyOnAHostThreadWhileDispatching()
{
    std::thread hostThread (
        []
        {
            for (int i = 0; i < 3; ++i)
            {
                auto processor = std::make_unique<DelayProcessor>();
                set (*processor, "feedback", 0.1f * (float) (i + 1));

                // Long enough for the state's 10 Hz timer to fire on the message thread.
                std::this_thread::sleep_for (std::chrono::milliseconds (250));
                const auto tree = processor->presetState.copyState();

                if (!juce::approximatelyEqual (
                        (float) tree.getChildWithProperty ("id", "feedback").getProperty ("value"),
                        0.1f * (float) (i + 1)))
                    std::fputs ("the state lost a value\n", stderr);
            }

            juce::MessageManager::getInstance()->stopDispatchLoop();
        });

    juce::MessageManager::getInstance()->runDispatchLoop();
    hostThread.join();
}

TEST (PresetStateDeathTest, IsBuiltAndDestroyedOnAHostThreadWhileTheMessageThreadRunsTimers)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            buildAndDestroyOnAHostThreadWhileDispatching();
            // Without JUCE's shutdown, which belongs to the test program's main: a report has
            // already ended the process, or shows in what it wrote.
            std::fflush (stderr);
            std::_Exit (0);
        },
        ::testing::ExitedWithCode (0),
        ::testing::AllOf (::testing::Not (::testing::HasSubstr ("Sanitizer")),
                          ::testing::Not (::testing::HasSubstr ("lost a value"))));
}
