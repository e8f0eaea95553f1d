#pragma once

// Runs the built kelvo-render as a user runs it and collects what it prints.

#include <juce_core/juce_core.h>

namespace kelvo::test
{
struct ToolRun
{
    int exitCode = -1;
    juce::String output; // standard output and error together
};

// `prefix` goes before the tool on the command line (e.g. env HOME=...).
inline ToolRun runRenderTool (const juce::StringArray& arguments, const juce::StringArray& prefix = {})
{
    juce::StringArray command (prefix);
    command.add (KELVO_RENDER_TOOL);
    command.add ("--quiet");
    command.addArray (arguments);

    juce::ChildProcess process;
    if (!process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};

    ToolRun run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = (int) process.getExitCode();
    return run;
}
} // namespace kelvo::test
