#pragma once

// Debian's Ardour 7 run headless, as a user's DAW: its Lua session tool with the dummy audio back
// end, its export tool and its VST3 scanner, all in a home folder of their own that holds nothing
// but the built bundles.

#include "support/TemporaryFolder.h"

#include <juce_core/juce_core.h>

namespace kelvo::test
{
class ArdourHeadless
{
public:
    // Ardour's tools, where Debian installs them.
    static bool isInstalled()
    {
        return luaTool().existsAsFile() && exportTool().existsAsFile() && vst3Scanner().existsAsFile();
    }

    // Indexes the built VST3 with Ardour's own scanner: the Lua tool reads only Ardour's cache.
    ArdourHeadless()
    {
        const auto vst3Folder = home.getChildFile (".vst3");
        vst3Folder.createDirectory();
        indexed = juce::File (KELVO_VST3_BUNDLE)
                      .createSymbolicLink (vst3Folder.getChildFile ("Kelvo.vst3"), true) &&
                  run ({ vst3Scanner().getFullPathName(), "-q", "-f",
                         vst3Folder.getChildFile ("Kelvo.vst3").getFullPathName() });
    }

    bool isReady() const { return indexed; }

    juce::File sessionFolder (const juce::String& name) const
    {
        return home.getChildFile ("sessions").getChildFile (name);
    }

    // Runs a Lua session script; what it writes to standard error is returned, to be read by the test.
    bool runLua (const juce::String& script)
    {
        const auto file = home.getChildFile ("script.lua");
        return file.replaceWithText (script) && run ({ luaTool().getFullPathName(), file.getFullPathName() });
    }

    // Exports the session's range through the master bus as 32-bit float WAV.
    bool exportSession (const juce::String& name, const juce::File& wav)
    {
        return run ({ exportTool().getFullPathName(), "-b", "float", "-o", wav.getFullPathName(),
                      sessionFolder (name).getFullPathName(), name }) &&
               wav.existsAsFile();
    }

    // The Lua tool cannot make a session range, and the export tool exports only that: set it
    // in the saved session from 0 to the given length.
    bool setSessionRange (const juce::String& name, double seconds)
    {
        // Ardour 7 writes positions in superclock ticks, 282 240 000 per second.
        const auto file = sessionFolder (name).getChildFile (name + ".ardour");
        const auto text = file.loadFileAsString();
        const juce::String empty ("<Locations/>");

        if (!text.contains (empty))
            return false;

        const auto end = juce::String ((juce::int64) std::llround (seconds * 282240000.0));
        return file.replaceWithText (text.replace (
            empty, "<Locations><Location id=\"99999\" name=\"session\" start=\"a0\" end=\"a" + end +
                       "\" flags=\"IsSessionRange\" locked=\"0\" timestamp=\"0\" cue=\"0\"/></Locations>"));
    }

    const juce::String& lastOutput() const { return output; }

    // Everything every tool printed so far, for a failure message.
    const juce::String& transcript() const { return everything; }

private:
    static juce::File luaTool() { return juce::File ("/usr/bin/ardour7-lua"); }
    static juce::File exportTool() { return juce::File ("/usr/bin/ardour7-export"); }
    static juce::File vst3Scanner() { return juce::File ("/usr/lib/ardour7/ardour-vst3-scanner"); }

    bool run (const juce::StringArray& command)
    {
        // Each tool gets a minute; a hung one is killed, and its output ends there.
        juce::StringArray withEnvironment{
            "/usr/bin/timeout",
            "-s",
            "KILL",
            "60",
            "/usr/bin/env",
            "HOME=" + home.getFullPathName(),
            "XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName(),
            "XDG_CACHE_HOME=" + home.getChildFile (".cache").getFullPathName(),
            "XDG_DATA_HOME=" + home.getChildFile (".local/share").getFullPathName(),
            "LV2_PATH=" + juce::File (KELVO_LV2_BUNDLE).getParentDirectory().getFullPathName(),
            "LD_LIBRARY_PATH=/usr/lib/ardour7"
        };
        withEnvironment.addArray (command);

        juce::ChildProcess process;
        if (!process.start (withEnvironment))
            return false;

        const auto started = juce::Time::getMillisecondCounter();
        output = process.readAllProcessOutput();
        const auto finished = process.waitForProcessToFinish (1000);
        everything << "$ " << command.joinIntoString (" ") << "\n"
                   << output << "(exit " << (int) process.getExitCode() << " after "
                   << (int) (juce::Time::getMillisecondCounter() - started) << " ms)\n";
        return finished && process.getExitCode() == 0;
    }

    TemporaryFolder folder{ "kelvo-ardour" };
    const juce::File home = folder.root;
    bool indexed = false;
    juce::String output, everything;
};
} // namespace kelvo::test
