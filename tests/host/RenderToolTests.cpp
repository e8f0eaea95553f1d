// kelvo-render, run as a user runs it.

#include "support/HostedPlugin.h"
#include "support/RenderToolRun.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace kelvo::test;

namespace
{
// Gives each test a folder of its own, made in SetUp and removed with its contents in TearDown.
// Tests build their paths with file(), run the tool as a separate process and judge it by its exit
// code, its printed text and the audio file it leaves.
class RenderTool : public ::testing::Test
{
protected:
    // Only builds the path; nothing is created, which lets the failure cases name files that do
    // not exist.
    juce::File file (const juce::String& name) const { return folder.getFile().getChildFile (name); }

    juce::File writeWav (const juce::String& name, int channels, double sampleRate, int samples) const
    {
        const auto target = file (name);
        juce::WavAudioFormat wav;
        // The writer owns the released stream and finishes the file when it goes out of scope at
        // the return, so the caller gets a complete WAV.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            target.createOutputStream().release(), sampleRate, (unsigned) channels, 24, {}, 0));
        juce::AudioBuffer<float> audio (channels, samples);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                audio.setSample (c, i, i == 0 ? 0.5f : 0.0f);
        writer->writeFromAudioSampleBuffer (audio, 0, samples);
        return target;
    }

    // TemporaryFile only picks an unused path here; SetUp turns it into a folder. TearDown has to
    // empty it recursively, since deleting the path as a single file would fail on a folder with
    // content.
    const juce::TemporaryFile folder{ juce::String(), juce::TemporaryFile::useHiddenFile };

    // A fatal failure in SetUp skips the test body, so no test runs without its folder.
    void SetUp() override { ASSERT_TRUE (folder.getFile().createDirectory()); }
    void TearDown() override { folder.getFile().deleteRecursively(); }
};
} // namespace

TEST_F (RenderTool, RendersTheDemoPhraseAndSummarisesIt)
{
    const auto output = file ("demo.wav");
    // No input file is named, which makes the tool render its demo phrase. The two settings use
    // unit suffixes, "1.5s" and "2k", and a suffix that was not understood would show up as a
    // non-zero exit code.
    const auto run = runRenderTool (
        { "--output", output.getFullPathName(), "--set", "delayMs=1.5s", "--set", "filterHz=2k" });

    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("input  peak")) << run.output;
    EXPECT_TRUE (run.output.contains ("dBFS")) << run.output;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (output));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_GT (reader->lengthInSamples, 48000);
}

TEST_F (RenderTool, RendersAnInputFileWithItsTailAsFloat)
{
    // Mono at 44.1 kHz, unlike the 48 kHz of the demo render, so the rate check below shows that
    // the output follows the input file.
    const auto input = writeWav ("click.wav", 1, 44100.0, 4410);
    const auto output = file ("out.wav");
    // The input lasts 4410 samples, or 100 ms, and the tail adds 1.575 * 44100 = 69457.5. The
    // render should thus have about 73867.5 samples, and the tolerance of 2 covers the rounding.
    const auto run = runRenderTool ({ input.getFullPathName(), "-o", output.getFullPathName(), "--float",
                                      "--tail", "--set", "feedback=0" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (output));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    // The tail of a delay without feedback: one repeat of 375 ms plus 1.2 s.
    EXPECT_NEAR ((double) reader->lengthInSamples, 4410 + 1.575 * 44100.0, 2.0);
}

TEST_F (RenderTool, FailsWithOneClearLine)
{
    // Serves as the output path of the case with the missing plug-in, and its text is compared
    // after the loop to show that the failed run did not write to it.
    const auto existing = file ("existing.wav");
    ASSERT_TRUE (existing.replaceWithText ("keep me"));
    const auto notAudio = file ("notes.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("not audio"));
    const auto out = file ("out.wav").getFullPathName();

    struct Case
    {
        juce::StringArray arguments;
        int exitCode;
        const char* message;
    };

    // Exit code 2 marks arguments that cannot be parsed and 1 marks well-formed ones that fail on
    // a file, a parameter or the plug-in. Messages are matched as substrings, so a long list of
    // valid IDs or choices needs only its beginning here.
    const Case cases[] = {
        { { "--help" }, 0, "Usage: kelvo-render" },
        { {}, 2, "no output file given" },
        { { "-o", out, "--bogus" }, 2, "unknown option '--bogus'" },
        { { "-o", out, "--bpm", "fast" }, 2, "--bpm takes a number" },
        { { "-o", out, "--set", "feedback" }, 2, "--set takes ID=TEXT" },
        { { file ("missing.wav").getFullPathName(), "-o", out }, 1, "input file not found" },
        { { notAudio.getFullPathName(), "-o", out }, 1, "not a WAV or AIFF file" },
        { { "-o", out, "--set", "warmth=1" },
          1,
          "unknown parameter 'warmth'; valid IDs are: delayMs, feedback" },
        { { "-o", out, "--set", "division=1/3" }, 1, "'1/3' is not one of: 1/16, 1/8T" },
        { { "-o", out, "--set", "sync=maybe" }, 1, "parameter sync: 'maybe' is not one of" },
        { { "-o", out, "--set", "feedback=lots" }, 1, "parameter feedback: 'lots' is not a number" },
        { { "-o", file ("no/such/folder/out.wav").getFullPathName() }, 1, "its folder does not exist" },
        { { "-o", file ("out.aiff").getFullPathName() }, 1, "the output must be a .wav file" },
        { { "-o", existing.getFullPathName(), "--plugin", file ("nowhere.vst3").getFullPathName() },
          1,
          "no Kelvo.vst3 found" },
    };

    for (const auto& c : cases)
    {
        const auto run = runRenderTool (c.arguments);
        SCOPED_TRACE (c.arguments.joinIntoString (" ").toStdString());
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        // The help text succeeds and may span several lines, so the one-line rule and the error
        // prefix apply to failures only.
        if (c.exitCode != 0)
        {
            EXPECT_EQ (run.output.trim().indexOfChar ('\n'), -1) << "one line: " << run.output;
            EXPECT_TRUE (run.output.startsWith ("kelvo-render: error: ")) << run.output;
        }
    }

    EXPECT_EQ (existing.loadFileAsString(), "keep me") << "a failed render leaves an existing output alone";
    EXPECT_FALSE (file ("out.wav").exists());
}

// --at switches a parameter part-way through the render: here the lock freezes the last half
// second of the phrase and the source is muted at the same moment, so once the live delay has
// drained only the frozen loop sounds, repeating every 500 ms.
TEST_F (RenderTool, AtFreezesThePhraseIntoALoopPartWayThrough)
{
    const auto output = file ("frozen.wav");
    // Both --at changes carry the same time, 1.5 s, which is sample 72000. With the feedback at
    // zero and the mix at 1, a repeat heard later can come only from the lock.
    const auto run = runRenderTool ({ "--output", output.getFullPathName(), "--float", "--set", "sync=off",
                                      "--set", "delayMs=500ms", "--set", "feedback=0", "--set", "mix=1",
                                      "--at", "1.5", "lock=on", "--at", "1.5", "srcMute=on" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (output));
    ASSERT_NE (reader, nullptr);
    // Fatal because the ranges below depend on it: 3 s is 144000 samples, which leaves at least
    // 18000 after loopStart to compare.
    ASSERT_GT (reader->lengthInSamples, 3 * 48000);
    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

    // The largest difference between a sample and the one 500 ms before it.
    const auto* left = audio.getReadPointer (0);
    // The 24000 samples are 500 ms at 48 kHz. from must be at least 24000, or the look-back would
    // read before the start of the buffer.
    const auto largestChange = [left] (int from, int to)
    {
        auto change = 0.0f;
        for (int i = from; i < to; ++i)
            change = std::max (change, std::abs (left[i] - left[i - 24000]));
        return change;
    };
    // The live line drains for 500 ms after the mute, so the sound is the loop alone from 2.0 s
    // and can be compared with itself one loop length earlier from 2.5 s.
    const auto loopStart = 2 * 48000 + 30000;
    const auto loopLevel = audio.getMagnitude (0, loopStart, audio.getNumSamples() - loopStart);

    // Compares 1.0 to 1.5 s with the half second before it. This shows that the phrase itself does
    // not repeat every 500 ms, so the last check cannot pass without the lock.
    EXPECT_GT (largestChange (48000, 72000), 0.05f) << "the delay follows the phrase before the lock";
    // Silence would also be equal to itself 500 ms earlier, so the loop has to be audible for the
    // next check to mean anything.
    EXPECT_GT (loopLevel, 0.05f) << "the frozen loop sounds";
    EXPECT_LT (largestChange (loopStart, audio.getNumSamples()), 1.0e-3f) << "and repeats every 500 ms";
}
