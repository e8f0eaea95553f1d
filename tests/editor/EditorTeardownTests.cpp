// Opening and closing the editor while the processor runs, with its windows open at close, and
// host state calls from another thread while it is open.

#include "editor/EditorFixture.h"

#include <atomic>
#include <thread>

namespace
{
using namespace kelvo::test;

// An audio thread that keeps processing blocks until it is stopped.
class AudioThread
{
public:
    // The processor is prepared before the thread starts, so run() finds it ready. Starting the
    // thread in the body also means that the flag and the counter are already initialised when
    // run() reads them. The processor is held by reference and must outlive this object.
    explicit AudioThread (DelayProcessor& processorToRun)
        : processor (processorToRun)
    {
        processor.prepareToPlay (48000.0, 256);
        thread = std::thread ([this] { run(); });
    }

    // The order matters: clear the flag, wait for the block in progress, and only then release
    // what processBlock uses. Destroying a std::thread that is still joinable would end the
    // program.
    ~AudioThread()
    {
        running = false;
        thread.join();
        processor.releaseResources();
    }

    juce::int64 blocks() const { return blockCount.load(); }

private:
    void run()
    {
        // Two channels of 256 samples match the block size given to prepareToPlay.
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        auto phase = 0.0f;

        while (running)
        {
            // The block is refilled each round because processBlock works in place. The phase runs
            // on across blocks, so the sine has no jumps; 0.05 radians a sample at 48 kHz is about
            // 382 Hz.
            for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 0.05f)
                buffer.setSample (0, i, std::sin (phase)), buffer.setSample (1, i, std::sin (phase));

            processor.processBlock (buffer, midi);
            ++blockCount;
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    }

    DelayProcessor& processor;
    std::atomic<bool> running{ true };
    std::atomic<juce::int64> blockCount{ 0 };
    std::thread thread;
};

TEST_F (EditorFixture, OpensAndClosesAHundredTimesWhileAudioRuns)
{
    // Declared before the loop, so blocks keep running across each open and close until the test
    // ends.
    const AudioThread audio (processor);

    for (int i = 0; i < 100; ++i)
    {
        haveDisplay() ? showEditor (5) : openEditor();
        content().setScreenParameter ("feedback");
        pumpMessages (2);
        closeEditor();
    }

    // Messages still queued after the last close are delivered here, while audio is still running.
    pumpMessages (50);
    EXPECT_GT (audio.blocks(), 0);
}

struct OpenAtClose
{
    const char* name;
    // Takes the content as an argument because each round of the test has a new editor.
    std::function<void (KelvoContent&)> open;
};

class ClosingWithSomethingOpen : public EditorFixture, public ::testing::WithParamInterface<OpenAtClose>
{
};

TEST_P (ClosingWithSomethingOpen, LeavesNothingBehindAndNoCallbackRuns)
{
    if (!haveDisplay())
        GTEST_SKIP() << "the windows need a display";

    const AudioThread audio (processor);

    for (int i = 0; i < 10; ++i)
    {
        showEditor();
        GetParam().open (content());
        // Pumping before the close lets the window come up, and pumping after it lets deferred
        // callbacks and deletions run before the counts are taken.
        pumpMessages (20);
        closeEditor();
        pumpMessages (20);

        // Both counts cover the whole process, so the editor's own window must be gone too.
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Windows, ClosingWithSomethingOpen,
    ::testing::Values (
        OpenAtClose{ "SaveWindow", [] (KelvoContent& c) { c.getDialogs().openSaveWindow(); } },
        OpenAtClose{ "Message", [] (KelvoContent& c) { c.getDialogs().showPresetMessage ("Something"); } },
        OpenAtClose{ "Both",
                     [] (KelvoContent& c)
                     {
                         c.getDialogs().openSaveWindow();
                         c.getDialogs().showPresetMessage ("Something");
                     } },
        OpenAtClose{ "ValueEditor", [] (KelvoContent& c) { c.openValueEntry ("mix", c.knob ("mix")); } },
        OpenAtClose{ "PresetMenu", [] (KelvoContent& c) { c.getPresetCombo().showPopup(); } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (EditorFixture, HostStateCallsFromAnotherThreadStayConsistentWithTheOpenEditor)
{
    const AudioThread audio (processor);
    openEditor();

    juce::MemoryBlock known;
    // The state is captured before the host thread starts; from then on both threads only read
    // this block.
    setFromHost ("feedback", 0.66f);
    processor.getStateInformation (known);

    std::atomic<bool> done{ false };
    std::thread host (
        [&]
        {
            juce::MemoryBlock block;

            for (int i = 0; i < 300; ++i)
            {
                processor.getStateInformation (block);
                // Even rounds write back the state just read, odd rounds the known one, so state
                // from the middle of the edits below is restored as well.
                processor.setStateInformation (i % 2 == 0 ? block.getData() : known.getData(),
                                               (int) (i % 2 == 0 ? block.getSize() : known.getSize()));
            }

            done = true;
        });

    // Edits, undo and ticks here overlap with the host thread's calls. The count bounds this loop
    // only; join() still waits for the thread.
    for (int i = 0; !done && i < 20000; ++i)
    {
        setFromHost ("mix", 0.3f + 0.0001f * (float) (i % 100));
        content().undo();
        content().tick (juce::Time::getMillisecondCounterHiRes());
        pumpMessages (1);
    }

    host.join();
    ASSERT_TRUE (done.load());

    // The loop may have edited or undone something after the host's last restore, so the known
    // state is set once more with no other writer left but the test itself.
    processor.setStateInformation (known.getData(), (int) known.getSize());
    pumpMessages (50);
    EXPECT_NEAR (plain ("feedback"), 0.66f, 1e-4f);
    EXPECT_NEAR (content().knob ("feedback").getValue(), 0.66, 1e-4) << "the knob follows the restored state";
}
} // namespace
