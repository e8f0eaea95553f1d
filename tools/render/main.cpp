// kelvo-render: renders audio through the built Kelvo VST3 bundle, hosted as a DAW hosts it.

#include "DemoPhrase.h"
#include "HostedParameters.h"
#include "OfflineRender.h"
#include "RenderOptions.h"
#include "RenderPresets.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace kelvo::render
{
namespace
{
    // Used for the demo phrase when no --sample-rate is given, and as the starting value of
    // Input::sampleRate; a file input replaces it with its own rate.
    constexpr double defaultSampleRate = 48000.0;

    // Thrown by the helpers below to abandon a run with a message for the user. It does not derive
    // from std::exception, so main needs a separate catch for it.
    struct Failure
    {
        juce::String message;
    };

    // Returns the first candidate that exists, or an empty File, which loadPlugin turns into its
    // "beside the tool or in ~/.vst3" message.
    juce::File findDefaultPlugin()
    {
        const auto toolFolder =
            juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
        // Order matters: a bundle beside the tool wins over one installed in the home folder.
        const juce::File candidates[] = {
            toolFolder.getChildFile ("VST3/Kelvo.vst3"),
            toolFolder.getChildFile ("Kelvo.vst3"),
            juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Kelvo.vst3"),
        };

        // exists() rather than existsAsFile(), because a VST3 bundle is normally a folder.
        for (const auto& candidate : candidates)
            if (candidate.exists())
                return candidate;

        return {};
    }

    // The audio to render with the rate it runs at. That rate then drives the plug-in, the change
    // positions, the tail length and the written file, so nothing is resampled.
    struct Input
    {
        juce::AudioBuffer<float> audio;
        double sampleRate = defaultSampleRate;
        juce::String description;
    };

    // Yields the demo phrase when no input file is named, otherwise the whole file decoded into
    // memory. Throws Failure on a file it cannot use, so a returned Input is complete.
    Input readInput (const RenderOptions& options)
    {
        if (options.input == juce::File())
        {
            const auto rate = options.sampleRate.value_or (defaultSampleRate);
            return { makeDemoPhrase (rate, options.bpm), rate, "demo phrase" };
        }

        if (!options.input.existsAsFile())
            throw Failure{ "input file not found: " + options.input.getFullPathName() };

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));

        if (reader == nullptr)
            throw Failure{ "cannot read " + options.input.getFullPathName() + ": not a WAV or AIFF file" };

        // Sample counts are cast to int below, so longer files are refused first. The limit is
        // 1073741823 samples per channel, about 6.2 hours at 48000 Hz.
        if (reader->numChannels < 1 ||
            reader->lengthInSamples > (juce::int64) std::numeric_limits<int>::max() / 2)
            throw Failure{ "cannot read " + options.input.getFullPathName() +
                           ": unsupported channel count or length" };

        // An explicit rate is accepted for a file only when it equals the file's own; without the
        // option the file's rate is taken as it is.
        if (options.sampleRate && *options.sampleRate != reader->sampleRate)
            throw Failure{ "the input runs at " + juce::String (reader->sampleRate) + " Hz; --sample-rate " +
                           juce::String (*options.sampleRate) +
                           " would need resampling, which this tool does not do" };

        Input input;
        input.sampleRate = reader->sampleRate;
        // Mono stays mono and stereo stays stereo; from a file with more channels only the first
        // two are kept.
        input.audio.setSize ((int) juce::jmin (2u, reader->numChannels), (int) reader->lengthInSamples);
        if (!reader->read (&input.audio, 0, (int) reader->lengthInSamples, 0, true, true))
            throw Failure{ "cannot read " + options.input.getFullPathName() + ": the file is damaged" };

        input.description = options.input.getFileName();
        return input;
    }

    // Creates the first plug-in type found in the bundle, prepared for the given rate and block
    // size, and asks for stereo on its main buses. The caller owns the instance. An empty bundle
    // path means the default search found nothing, which gets its own wording.
    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, double sampleRate,
                                                           int blockSize)
    {
        if (bundle == juce::File() || !bundle.exists())
            throw Failure{ "no Kelvo.vst3 found" +
                           (bundle == juce::File() ? juce::String (" beside the tool or in ~/.vst3")
                                                   : " at " + bundle.getFullPathName()) +
                           "; build it or pass --plugin PATH" };

        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle.getFullPathName());

        if (types.isEmpty())
            throw Failure{ "cannot load " + bundle.getFullPathName() + ": it holds no VST3 plug-in" };

        juce::String error;
        auto plugin = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);

        if (plugin == nullptr)
            throw Failure{ "cannot load " + bundle.getFullPathName() + ": " + error };

        // getBusesLayout returns a copy, so the edits take effect only through setBusesLayout.
        // Only bus 0 in each direction is changed; further buses keep the channel sets they had.
        auto layout = plugin->getBusesLayout();
        layout.getChannelSet (true, 0) = juce::AudioChannelSet::stereo();
        layout.getChannelSet (false, 0) = juce::AudioChannelSet::stereo();
        plugin->setBusesLayout (layout);
        return plugin;
    }

    // Turns the command line's changes, given as ID, text and seconds, into parameter pointers,
    // normalised values and sample positions. It needs the loaded plug-in, since IDs and value
    // texts are checked against its parameters. One bad change fails the whole run before any
    // audio is rendered.
    std::vector<ScheduledChange> resolveChanges (juce::AudioPluginInstance& plugin,
                                                 const RenderOptions& options, double sampleRate)
    {
        std::vector<ScheduledChange> resolved;

        for (const auto& change : options.changes)
        {
            auto* parameter = findParameter (plugin, change.parameterId);
            if (parameter == nullptr)
                throw Failure{ "unknown parameter '" + change.parameterId +
                               "'; valid IDs are: " + listParameterIds() };

            const auto parsed = parseParameterText (*parameter, change.text);
            if (parsed.error.isNotEmpty())
                throw Failure{ "parameter " + change.parameterId + ": " + parsed.error };

            // Rounds to the nearest sample: 0.5 s at 48000 Hz becomes sample 24000. The entry
            // keeps the parameter pointer, so the plug-in must outlive the returned list.
            resolved.push_back (
                { (juce::int64) std::llround (change.seconds * sampleRate), parameter, parsed.normalised });
        }

        return resolved;
    }

    // Linear gains, not decibels; dbfs converts them for printing.
    struct Levels
    {
        float peak = 0.0f, rms = 0.0f;
    };

    // Peak is the largest absolute sample in any channel. RMS pools all channels into one mean, so
    // a stereo buffer with one channel constantly at 1.0 and the other silent gives the square
    // root of 0.5, about 0.707 or -3.0 dBFS.
    Levels measure (const juce::AudioBuffer<float>& audio)
    {
        // Summed in double because a float total would lose small squares once it has grown over
        // millions of samples.
        double sumOfSquares = 0.0;
        float peak = 0.0f;

        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        {
            const auto* samples = audio.getReadPointer (channel);
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                peak = juce::jmax (peak, std::abs (samples[i]));
                sumOfSquares += (double) samples[i] * samples[i];
            }
        }

        const auto count = (double) audio.getNumChannels() * audio.getNumSamples();
        // An empty buffer has a count of 0 and reports silence instead of dividing zero by zero.
        return { peak, count > 0 ? (float) std::sqrt (sumOfSquares / count) : 0.0f };
    }

    // One decimal place, so 0.5 prints as "-6.0 dBFS". Zero has no finite logarithm and gets its
    // own text; tiny gains bottom out at -200.
    juce::String dbfs (float gain)
    {
        return gain > 0.0f ? juce::String (juce::Decibels::gainToDecibels (gain, -200.0f), 1) + " dBFS"
                           : "-inf dBFS";
    }

    // Written next to the target and moved over it only once complete, so an existing file
    // survives a failed render.
    void writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate,
                   bool asFloat)
    {
        if (!target.getParentDirectory().isDirectory())
            throw Failure{ "cannot write " + target.getFullPathName() + ": its folder does not exist" };

        // Deletes its temporary file when it goes out of scope, so a throw below leaves no partial
        // file behind.
        const juce::TemporaryFile temporary (target);
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::OutputStream> stream (temporary.getFile().createOutputStream());

            if (stream == nullptr)
                throw Failure{ "cannot write " + target.getFullPathName() + ": permission denied" };

            // The writer takes over the stream only when creation succeeds. Until then the
            // unique_ptr keeps it, so the stream is still freed if this returns null.
            const auto writer = std::unique_ptr<juce::AudioFormatWriter> (wav.createWriterFor (
                stream.get(), sampleRate, (unsigned) audio.getNumChannels(), asFloat ? 32 : 24, {}, 0));

            if (writer == nullptr)
                throw Failure{ "cannot write " + target.getFullPathName() +
                               ": WAV does not take this format" };

            stream.release(); // the writer owns it now

            if (!writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
                throw Failure{ "cannot write " + target.getFullPathName() + ": the disk refused the data" };
        }

        // The block above has ended, so the writer is destroyed, its header finished and the file
        // closed before the move.
        if (!temporary.overwriteTargetFileWithTemporary())
            throw Failure{ "cannot write " + target.getFullPathName() + ": it could not be replaced" };
    }

    // Draws on stderr, which keeps stdout for the summary. The destructor wipes the line, also
    // when an exception unwinds, so an error message starts on an empty line.
    class ProgressBar
    {
    public:
        explicit ProgressBar (bool enabled)
            : active (enabled)
        {
        }

        void update (double fraction)
        {
            const auto percent = juce::jlimit (0, 100, (int) (fraction * 100.0));
            // Redraws only when the whole percentage rises. As shown starts at -1, the first call
            // draws even at 0 percent.
            if (!active || percent <= shown)
                return;

            shown = percent;
            // Integer division rounds down: 37 percent fills 37 * 40 / 100 = 14 of the 40 cells.
            const auto filled = percent * width / 100;
            std::cerr << "\r[" << std::string ((size_t) filled, '#')
                      << std::string ((size_t) (width - filled), ' ') << "] " << percent << "%" << std::flush;
        }

        ~ProgressBar()
        {
            // The longest line, at 100 percent, is 47 characters: two brackets, 40 cells, a space
            // and "100%". Width plus 8 blanks covers it. Nothing is wiped if nothing was drawn.
            if (active && shown >= 0)
                std::cerr << "\r" << std::string ((size_t) width + 8, ' ') << "\r" << std::flush;
        }

    private:
        static constexpr int width = 40;
        bool active;
        int shown = -1;
    };

    // Does one complete render and returns 0; every failure leaves as an exception. The cheap
    // checks on output and preset come first, so a mistyped path is reported before the input is
    // decoded or the plug-in loaded.
    int run (const RenderOptions& options)
    {
        const auto bundle = options.plugin != juce::File() ? options.plugin : findDefaultPlugin();

        // The comparison ignores case, so "take.WAV" passes too.
        if (options.output.hasFileExtension ("wav") == false)
            throw Failure{ "the output must be a .wav file: " + options.output.getFullPathName() };

        if (!options.output.getParentDirectory().isDirectory())
            throw Failure{ "cannot write " + options.output.getFullPathName() +
                           ": its folder does not exist" };

        if (options.output.isDirectory())
            throw Failure{ "cannot write " + options.output.getFullPathName() + ": it is a folder" };

        const auto preset = options.preset.isNotEmpty()
                                ? choosePreset (options.preset, PresetFolders::standard())
                                : PresetChoice{};
        if (preset.error.isNotEmpty())
            throw Failure{ preset.error };

        const auto input = readInput (options);
        auto plugin = loadPlugin (bundle, input.sampleRate, options.blockSize);

        // The tree is valid only if a preset was asked for and found. Loading it before the render
        // lets the scheduled changes act on top of the preset's values.
        if (preset.tree.isValid())
            if (const auto error = loadPresetInto (*plugin, preset); error.isNotEmpty())
                throw Failure{ error };

        const auto changes = resolveChanges (*plugin, options, input.sampleRate);

        RenderSettings settings;
        settings.sampleRate = input.sampleRate;
        settings.blockSize = options.blockSize;
        settings.bpm = options.bpm;
        // Passed as a function so the plug-in is asked for its tail when the renderer calls it,
        // not now. The limit also caps a plug-in that reports an endless tail. It captures locals
        // by reference, so it must not outlive this function.
        if (options.renderTail)
            settings.tailSamples = [&]
            {
                const auto seconds = juce::jmin (plugin->getTailLengthSeconds(), options.tailLimitSeconds);
                return (juce::int64) std::ceil (seconds * input.sampleRate);
            };

        const auto inputSeconds = input.audio.getNumSamples() / input.sampleRate;
        juce::AudioBuffer<float> output;
        {
            // Only renders long enough to keep someone waiting get a bar.
            ProgressBar progress (!options.quiet);
            // The callback compares the total length, not the progress, with 20 s: at 48000 Hz,
            // 960000 samples show no bar and 960001 do.
            output =
                renderThroughPlugin (*plugin, input.audio, settings, changes,
                                     [&] (juce::int64 samplesDone, juce::int64 samplesInAll)
                                     {
                                         if ((double) samplesInAll / input.sampleRate > 20.0)
                                             progress.update ((double) samplesDone / (double) samplesInAll);
                                     });
        }

        writeWav (options.output, output, input.sampleRate, options.floatOutput);

        const auto in = measure (input.audio), out = measure (output);
        std::cout << "kelvo-render: " << input.description << " -> " << options.output.getFullPathName()
                  << "\n"
                  << (preset.tree.isValid() ? "  preset " + preset.file.getFileNameWithoutExtension() + "\n"
                                            : juce::String())
                  << "  input  peak " << dbfs (in.peak) << ", RMS " << dbfs (in.rms) << ", "
                  << juce::String (inputSeconds, 2) << " s\n"
                  << "  output peak " << dbfs (out.peak) << ", RMS " << dbfs (out.rms) << ", "
                  << juce::String (output.getNumSamples() / input.sampleRate, 2) << " s at "
                  << juce::String (input.sampleRate, 0) << " Hz, "
                  << (options.floatOutput ? "32-bit float" : "24-bit") << std::endl;
        return 0;
    }
} // namespace
} // namespace kelvo::render

// Exit codes: 0 for success, help or a preset list, 1 for a failed run, 2 for a command line that
// could not be parsed.
int main (int argc, char* argv[])
{
    using namespace kelvo::render;

    juce::StringArray arguments;
    // Skips the program name and decodes the rest as UTF-8, so paths with non-ASCII characters
    // survive.
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    const auto parsed = parseCommandLine (arguments);

    // Tested before the parse error, so a request for help is answered even when another argument
    // is wrong.
    if (parsed.options.showHelp)
    {
        std::cout << usageText();
        return 0;
    }

    if (parsed.error.isNotEmpty())
    {
        std::cerr << "kelvo-render: error: " << parsed.error << std::endl;
        return 2;
    }

    // Stays 1 unless a branch below finishes, so both catch blocks only need to print.
    int result = 1;
    {
        // JUCE's message manager must exist while a plug-in is hosted. The inner scope shuts it
        // down after everything run created has been destroyed.
        const juce::ScopedJuceInitialiser_GUI juce;
        try
        {
            if (parsed.options.listPresets)
            {
                std::cout << describePresets (kelvo::PresetFolders::standard());
                result = 0;
            }
            else
            {
                result = run (parsed.options);
            }
        }
        catch (const Failure& failure)
        {
            std::cerr << "kelvo-render: error: " << failure.message << std::endl;
        }
        catch (const std::exception& exception)
        {
            std::cerr << "kelvo-render: error: " << exception.what() << std::endl;
        }
    }
    // Removes any DeletedAtShutdown objects still left after the initialiser has gone.
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
