/*
 * Turns the command line into a RenderOptions value, or into an error message at the first
 * argument it cannot accept. parseCommandLine walks the arguments once, and options that take
 * values pull them through two local helpers that move the shared index forward. Failures are
 * written to parsed.error rather than thrown, and the loop checks that after each argument. Once
 * all arguments are read, it checks that an output was given and puts the parameter changes in
 * time order for the renderer. Parameter IDs and their texts are only split here, not checked
 * against the plug-in.
 */
#include "RenderOptions.h"

namespace kelvo::render
{
namespace
{
    // The character test comes first because getDoubleValue stops quietly at the first character
    // it cannot use, which would let 10s pass as 10. It also shuts out words such as nan and inf.
    std::optional<double> parseNumber (const juce::String& text)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty() || !trimmed.containsOnly ("0123456789.-+eE"))
            return std::nullopt;

        const auto value = trimmed.getDoubleValue();
        return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
    }

    // Splits at the first equals sign, so any later one stays in the text. An equals sign that is
    // missing (-1) or comes first (0) leaves no ID and is rejected. An empty text is let through.
    std::optional<ParameterChange> parseAssignment (const juce::String& text, double seconds)
    {
        const auto equals = text.indexOfChar ('=');
        if (equals <= 0)
            return std::nullopt;

        return ParameterChange{ seconds, text.substring (0, equals).trim(),
                                text.substring (equals + 1).trim() };
    }

    // Relative paths start from the working directory; getChildFile returns an absolute path as it
    // is.
    juce::File fileFromArgument (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }
} // namespace

// The defaults for --bpm, --block-size and --tail-limit repeat the initial values in
// RenderOptions, so a change to one must be made in the other.
juce::String usageText()
{
    return "Usage: kelvo-render [INPUT] --output FILE [options]\n"
           "\n"
           "Renders audio through the Kelvo VST3 plug-in, loaded as a host loads it.\n"
           "INPUT is a WAV or AIFF file; without it a bundled demo phrase (plucks and drums) is used.\n"
           "\n"
           "Options:\n"
           "  -o, --output FILE      the WAV file to write (replaced only after a complete render)\n"
           "  --plugin PATH          the Kelvo.vst3 bundle to load (default: the one built beside this\n"
           "                         tool, else ~/.vst3/Kelvo.vst3)\n"
           "  --preset NAME|FILE     start from a preset: a user or factory preset by name, or a\n"
           "                         .kelvopreset file (--set and --at apply on top of it)\n"
           "  --list-presets         list the user and factory presets and exit\n"
           "  --set ID=TEXT          set a parameter from its text form, e.g. --set delayMs=1.5s,\n"
           "                         --set filterHz=2k, --set division=1/4 (repeatable)\n"
           "  --at SECONDS ID=TEXT   set a parameter at a time in the render, e.g. --at 2.0 lock=on\n"
           "  --bpm BPM              host tempo (default 120)\n"
           "  --sample-rate HZ       rate of the demo phrase (default 48000; an input file keeps its own)\n"
           "  --block-size N         samples per processing block (default 512)\n"
           "  --tail                 keep rendering for the plug-in's reported tail\n"
           "  --tail-limit SECONDS   the longest tail rendered (default 30)\n"
           "  --float                write 32-bit float instead of 24-bit\n"
           "  -q, --quiet            no progress bar\n"
           "  -h, --help             this text\n";
}

ParsedOptions parseCommandLine (const juce::StringArray& arguments)
{
    ParsedOptions parsed;
    auto& options = parsed.options;
    bool haveInput = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // Moves i past the value so the loop does not read it as an option of its own. The next
        // argument is taken whatever it looks like, even with a leading dash. The reference
        // argument still names the option afterwards, which the error messages rely on.
        const auto needValue = [&]() -> std::optional<juce::String>
        {
            if (i + 1 >= arguments.size())
            {
                parsed.error = argument + " needs a value";
                return std::nullopt;
            }
            return arguments[++i];
        };
        // Both limits are inclusive. An empty result means parsed.error is already set, so callers
        // simply do nothing and leave the check at the end of the loop to stop.
        const auto needNumber = [&] (double minimum, double maximum) -> std::optional<double>
        {
            const auto text = needValue();
            if (!text)
                return std::nullopt;

            const auto number = parseNumber (*text);
            if (!number || *number < minimum || *number > maximum)
            {
                parsed.error = argument + " takes a number from " + juce::String (minimum) + " to " +
                               juce::String (maximum) + ", not '" + *text + "'";
                return std::nullopt;
            }
            return number;
        };

        if (argument == "-h" || argument == "--help")
        {
            options.showHelp = true;
        }
        else if (argument == "-o" || argument == "--output")
        {
            if (const auto value = needValue())
                options.output = fileFromArgument (*value);
        }
        else if (argument == "--plugin")
        {
            if (const auto value = needValue())
                options.plugin = fileFromArgument (*value);
        }
        else if (argument == "--preset")
        {
            if (const auto value = needValue())
                options.preset = *value;
        }
        else if (argument == "--list-presets")
        {
            options.listPresets = true;
        }
        else if (argument == "--set")
        {
            if (const auto value = needValue())
            {
                // Stored with time 0, which the renderer applies before it prepares the plug-in.
                if (const auto change = parseAssignment (*value, 0.0))
                    options.changes.push_back (*change);
                else
                    parsed.error = "--set takes ID=TEXT, not '" + *value + "'";
            }
        }
        else if (argument == "--at")
        {
            // Takes two arguments, and the order of the calls matters: the seconds are consumed
            // first, then the assignment. The upper limit is one day.
            if (const auto seconds = needNumber (0.0, 86400.0))
            {
                if (const auto value = needValue())
                {
                    if (const auto change = parseAssignment (*value, *seconds))
                        options.changes.push_back (*change);
                    else
                        parsed.error = "--at takes SECONDS ID=TEXT, not '" + *value + "'";
                }
            }
        }
        else if (argument == "--bpm")
        {
            if (const auto value = needNumber (1.0, 999.0))
                options.bpm = *value;
        }
        else if (argument == "--sample-rate")
        {
            // Stays empty unless the option is given, so a chosen rate can be told apart from the
            // default.
            if (const auto value = needNumber (8000.0, 192000.0))
                options.sampleRate = *value;
        }
        else if (argument == "--block-size")
        {
            // The fraction is dropped, so 512.9 becomes 512. The minimum of 1 matters because the
            // render loop advances by this amount and would never end at 0.
            if (const auto value = needNumber (1.0, 8192.0))
                options.blockSize = (int) *value;
        }
        else if (argument == "--tail")
        {
            options.renderTail = true;
        }
        else if (argument == "--tail-limit")
        {
            if (const auto value = needNumber (0.0, 3600.0))
                options.tailLimitSeconds = *value;
        }
        else if (argument == "--float")
        {
            options.floatOutput = true;
        }
        else if (argument == "-q" || argument == "--quiet")
        {
            options.quiet = true;
        }
        else if (argument.startsWith ("-") && argument.length() > 1)
        {
            // A single dash is not treated as an option and falls through to be taken as the input
            // file name.
            parsed.error = "unknown option '" + argument + "' (see --help)";
        }
        else if (haveInput)
        {
            // Unlike repeated options such as --output, where the last one wins, a second input is
            // an error.
            parsed.error = "only one input file can be given ('" + argument + "' is a second one)";
        }
        else
        {
            options.input = fileFromArgument (argument);
            haveInput = true;
        }

        // Stops at the first error, so a later argument cannot overwrite its message.
        if (parsed.error.isNotEmpty())
            return parsed;
    }

    // Help and the preset list write no audio, so they are accepted without an output file.
    if (!options.showHelp && !options.listPresets && options.output == juce::File())
        parsed.error = "no output file given: use --output FILE (see --help)";

    // The renderer goes through the changes once, in order, so they must ascend in time. A stable
    // sort keeps command-line order for equal times: with --set mix=20 --set mix=40, the 40 is
    // applied last and stays.
    std::stable_sort (options.changes.begin(), options.changes.end(),
                      [] (const auto& a, const auto& b) { return a.seconds < b.seconds; });
    return parsed;
}
} // namespace kelvo::render
