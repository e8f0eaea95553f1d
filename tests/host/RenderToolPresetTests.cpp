// kelvo-render's --preset and --list-presets, run as a user runs them. The tool runs with a
// temporary home folder (on Linux JUCE puts the per-user application data under ~/.config), so
// the tests see their own user presets and never the real ones.

#include "support/RenderToolRun.h"
#include "support/TemporaryFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using kelvo::test::ToolRun;

// Runs the command-line renderer as a separate process and judges it by its exit code, its text
// output and the WAV file it writes. The fixture creates a click file and preset files in a
// temporary folder; a test passes them to runTool, and findEcho then measures where the click
// reappears, which reveals the delay time that was really used. Other tests feed it broken presets
// and expect a one-line error and no output file.
class RenderToolPresets : public ::testing::Test
{
protected:
    void SetUp() override
    {
#if !JUCE_LINUX
        // A skip in SetUp also keeps the test body from running, so no preset is written on other
        // platforms.
        GTEST_SKIP() << "the user preset folder is redirected through the Linux home folder";
#endif
    }

    // The `env` prefix changes HOME for the child process only; the test's own environment stays
    // as it is.
    ToolRun runTool (const juce::StringArray& arguments) const
    {
        return kelvo::test::runRenderTool (arguments, { "env", "HOME=" + homeFolder.getFullPathName() });
    }

    juce::File writeUserPreset (const juce::String& name, const juce::String& children) const
    {
        const auto presets = homeFolder.getChildFile (".config/Vantrel/Kelvo/Presets");
        // ASSERT macros return without a value, so helpers that return a file have to use EXPECT.
        // The call also succeeds when the folder already exists.
        EXPECT_TRUE (presets.createDirectory().wasOk());
        return writePreset (presets.getChildFile (name + ".kelvopreset"), children);
    }

    static juce::File writePreset (const juce::File& file, const juce::String& children)
    {
        // The caller passes only the PARAM elements; the XML header and the PARAMS root are added
        // here.
        EXPECT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMS>" + children +
                                           "</PARAMS>\n"));
        return file;
    }

    // One second of stereo silence with a single click at the start.
    juce::File writeClick() const
    {
        const auto target = folder.getChildFile ("click.wav");
        juce::WavAudioFormat wav;
        // The writer takes over the stream, hence release(). Its destruction on return completes
        // the WAV header and closes the file, so the tool can read the click as soon as this
        // function is done.
        const std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (target.createOutputStream().release(), sampleRate, 2, 24, {}, 0));
        juce::AudioBuffer<float> audio (2, (int) sampleRate);
        audio.clear();
        audio.setSample (0, 0, 0.5f);
        audio.setSample (1, 0, 0.5f);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        return target;
    }

    // Where the rendered click is loudest, in samples, and how loud the output is at its very start.
    struct Echo
    {
        int loudestAt = -1;
        float atStart = 0.0f;
    };

    // A file that cannot be read gives the default Echo, and so does silence for its position:
    // loudestAt stays -1 and fails the callers' position checks.
    static Echo findEcho (const juce::File& rendered)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (rendered));
        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

        Echo echo;
        float loudest = 0.0f;
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            // Only the first channel is measured; the click is the same in both.
            const auto level = std::abs (audio.getSample (0, i));
            // The first 100 samples are about 2 ms at 48 kHz, well before an echo at 4800, so a
            // level here means that the dry click came through.
            if (i < 100)
                echo.atStart = std::max (echo.atStart, level);
            // The strict comparison keeps the earliest of several equal peaks.
            if (level > loudest)
            {
                loudest = level;
                echo.loudestAt = i;
            }
        }
        return echo;
    }

    static constexpr double sampleRate = 48000.0;

    // Fully wet, one repeat 100 ms after the click, and the lock stored on (a load always unlocks).
    const juce::String echoAfter100ms =
        "<PARAM id=\"sync\" value=\"0\"/><PARAM id=\"delayMs\" value=\"100\"/>"
        "<PARAM id=\"feedback\" value=\"0\"/><PARAM id=\"mix\" value=\"1\"/>"
        "<PARAM id=\"lock\" value=\"1\"/>";

    // Has to be declared before homeFolder, which is initialised from it.
    kelvo::test::TemporaryFolder folder{ "kelvo-render-presets" };
    const juce::File homeFolder = folder.getChildFile ("home");
};
} // namespace

TEST_F (RenderToolPresets, PresetFileSetsTheParametersAndSetAppliesOnTopOfIt)
{
    const auto click = writeClick();
    const auto preset = writePreset (folder.getChildFile ("Echo 100.kelvopreset"), echoAfter100ms);
    const auto output = folder.getChildFile ("out.wav");

    const auto loaded = runTool (
        { click.getFullPathName(), "-o", output.getFullPathName(), "--preset", preset.getFullPathName() });
    ASSERT_EQ (loaded.exitCode, 0) << loaded.output;
    // The preset's name is expected to be its file name without the extension.
    EXPECT_TRUE (loaded.output.contains ("preset Echo 100")) << loaded.output;
    const auto echo = findEcho (output);
    // 100 ms at 48 kHz is sample 4800; two samples of tolerance are allowed either way.
    EXPECT_NEAR (echo.loudestAt, 4800, 2) << "the preset's 100 ms delay";
    EXPECT_LT (echo.atStart, 0.01f) << "the preset's fully wet mix leaves no dry click";

    // --set stands before --preset here, so it must win whatever the order on the command line.
    // The run writes to the same out.wav: were the first render left in place, the peak would
    // still be at 4800 and not at 9600, which is 200 ms.
    const auto overridden = runTool ({ click.getFullPathName(), "-o", output.getFullPathName(), "--set",
                                       "delayMs=200", "--preset", preset.getFullPathName() });
    ASSERT_EQ (overridden.exitCode, 0) << overridden.output;
    EXPECT_NEAR (findEcho (output).loudestAt, 9600, 2) << "--set wins over the preset";
}

TEST_F (RenderToolPresets, UserPresetIsFoundByNameIgnoringCaseAndListed)
{
    writeUserPreset ("Short Echo", echoAfter100ms);
    const auto click = writeClick();
    const auto output = folder.getChildFile ("out.wav");

    const auto listed = runTool ({ "--list-presets" });
    ASSERT_EQ (listed.exitCode, 0) << listed.output;
    const auto lines = juce::StringArray::fromLines (listed.output);
    // The trailing space makes the name end there, so a longer word starting with "Echo" would not
    // match.
    const auto line = std::find_if (lines.begin(), lines.end(),
                                    [] (const auto& l) { return l.startsWith ("Short Echo "); });
    ASSERT_NE (line, lines.end()) << listed.output;
    EXPECT_TRUE (line->trim().endsWith (" user")) << listed.output;

    const auto rendered =
        runTool ({ click.getFullPathName(), "-o", output.getFullPathName(), "--preset", "short ECHO" });
    ASSERT_EQ (rendered.exitCode, 0) << rendered.output;
    EXPECT_NEAR (findEcho (output).loudestAt, 4800, 2);
}

TEST_F (RenderToolPresets, BadPresetFailsWithOneClearLine)
{
    // This file is well-formed XML with one value that is not a finite number; the next is not XML
    // at all. Both must end in the same message.
    const auto invalid =
        writePreset (folder.getChildFile ("Broken.kelvopreset"),
                     "<PARAM id=\"mix\" value=\"0.5\"/><PARAM id=\"feedback\" value=\"nan\"/>");
    const auto notXml = folder.getChildFile ("Garbage.kelvopreset");
    ASSERT_TRUE (notXml.replaceWithText ("not a preset"));
    const auto out = folder.getChildFile ("out.wav").getFullPathName();

    struct Case
    {
        juce::StringArray arguments;
        int exitCode;
        juce::String message;
    };

    // None of the cases names an input file, yet each expects the message about its preset, so
    // that problem has to be the one reported. A missing option value exits with 2, a preset that
    // cannot be found or loaded with 1.
    const Case cases[] = {
        { { "-o", out, "--preset" }, 2, "--preset needs a value" },
        { { "-o", out, "--preset", "No Such Preset 7f3a" }, 1, "unknown preset 'No Such Preset 7f3a'" },
        { { "-o", out, "--preset", folder.getChildFile ("Gone.kelvopreset").getFullPathName() },
          1,
          "preset file not found" },
        { { "-o", out, "--preset", invalid.getFullPathName() }, 1, "the file is invalid or unreadable" },
        { { "-o", out, "--preset", notXml.getFullPathName() }, 1, "the file is invalid or unreadable" },
    };

    for (const auto& c : cases)
    {
        const auto run = runTool (c.arguments);
        SCOPED_TRACE (c.arguments.joinIntoString (" ").toStdString());
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        // Trimming removes the final line break, so any break still found means a second line of
        // output.
        EXPECT_EQ (run.output.trim().indexOfChar ('\n'), -1) << "one line: " << run.output;
        EXPECT_TRUE (run.output.startsWith ("kelvo-render: error: ")) << run.output;
    }

    EXPECT_FALSE (juce::File (out).exists());
}

// The 13-byte file on which JUCE's XML parser once looped for ever. Listing the folder never
// parses it; loading it fails at once. `timeout` ends the tool should it hang again.
TEST_F (RenderToolPresets, PresetThatHungTheParserFailsAtOnceAndStaysListed)
{
    // The folder is set up by hand because the file has to be copied byte for byte;
    // writeUserPreset would wrap its content in a valid document.
    const auto presets = homeFolder.getChildFile (".config/Vantrel/Kelvo/Presets");
    ASSERT_TRUE (presets.createDirectory().wasOk());
    const auto broken = presets.getChildFile ("Hang.kelvopreset");
    ASSERT_TRUE (juce::File (KELVO_TEST_DATA)
                     .getChildFile ("preset-processing-instruction.kelvopreset")
                     .copyFileTo (broken));
    const auto out = folder.getChildFile ("out.wav").getFullPathName();
    // If the 20 seconds run out, `timeout` exits with 124, which fails the exit code checks below
    // instead of blocking the whole test run.
    const juce::StringArray bounded{ "env", "HOME=" + homeFolder.getFullPathName(), "timeout", "20" };

    const auto listed = kelvo::test::runRenderTool ({ "--list-presets" }, bounded);
    EXPECT_EQ (listed.exitCode, 0) << listed.output;
    // Among the factory presets, when the machine has them installed.
    const auto lines = juce::StringArray::fromLines (listed.output);
    EXPECT_TRUE (std::any_of (lines.begin(), lines.end(),
                              [] (const juce::String& line)
                              { return line.startsWith ("Hang ") && line.trimEnd().endsWith (" user"); }))
        << listed.output;

    // The preset is requested once by path and once by name, so both ways of finding it must end
    // in the same error.
    for (const auto& preset : { broken.getFullPathName(), juce::String ("Hang") })
    {
        const auto run = kelvo::test::runRenderTool ({ "-o", out, "--preset", preset }, bounded);
        SCOPED_TRACE (preset.toStdString());
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.startsWith ("kelvo-render: error: cannot load preset ")) << run.output;
        EXPECT_TRUE (run.output.contains ("the file is invalid or unreadable")) << run.output;
        EXPECT_EQ (run.output.trim().indexOfChar ('\n'), -1) << "one line: " << run.output;
    }

    EXPECT_FALSE (juce::File (out).exists());
}
