/*
 * Drives a hosted plug-in over a whole buffer and returns what its main output produced. Changes
 * due at the start are applied first, then the plug-in is prepared and fed block by block while a
 * Transport tells it the time. The input is processed first; if a tail is wanted, its length is
 * asked for afterwards and silence is rendered for that long. Both passes share the output buffer,
 * the transport and a single iterator over the changes, so the changes must be sorted by sample
 * position.
 */
#include "OfflineRender.h"

namespace kelvo::render
{
namespace
{
    // A play head that is always playing. It does not advance by itself: the render loop sets
    // samplePosition before each processBlock call.
    class Transport : public juce::AudioPlayHead
    {
    public:
        Transport (double rate, double tempo)
            : sampleRate (rate)
            , bpm (tempo)
        {
        }

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setTimeSignature (TimeSignature{ 4, 4 });
            info.setTimeInSamples (samplePosition);
            info.setTimeInSeconds ((double) samplePosition / sampleRate);
            // Position in quarter notes: sample 48000 at 48000 Hz and 120 BPM is 1 second, or 2
            // quarters.
            info.setPpqPosition ((double) samplePosition / sampleRate * bpm / 60.0);
            info.setIsPlaying (true);
            return info;
        }

        juce::int64 samplePosition = 0;

    private:
        double sampleRate, bpm;
    };
} // namespace

juce::AudioBuffer<float>
    renderThroughPlugin (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                         const RenderSettings& settings, const std::vector<ScheduledChange>& changes,
                         const std::function<void (juce::int64, juce::int64)>& onProgress)
{
    const auto inputSamples = (juce::int64) input.getNumSamples();
    // JUCE processes in place, so the working block needs as many channels as the larger of the
    // input and output sides, while only the main bus is kept.
    const auto mainChannels = plugin.getMainBusNumOutputChannels();
    const auto bufferChannels =
        juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());

    // Only moves forward, so each change is applied at most once, and one placed after the last
    // rendered sample is never reached.
    auto nextChange = changes.begin();

    // Values for the start are set before preparation, so the plug-in starts from them
    // instead of gliding there from its defaults.
    for (; nextChange != changes.end() && nextChange->samplePosition <= 0; ++nextChange)
        nextChange->parameter->setValueNotifyingHost (nextChange->normalised);

    Transport transport (settings.sampleRate, settings.bpm);
    plugin.setPlayHead (&transport);
    plugin.setNonRealtime (true);
    plugin.prepareToPlay (settings.sampleRate, settings.blockSize);

    juce::AudioBuffer<float> output (mainChannels, (int) inputSamples);
    juce::AudioBuffer<float> block (bufferChannels, settings.blockSize);
    juce::MidiBuffer midi;
    // Until the input has been played, the tail the plug-in reports now is the best guess of the length.
    juce::int64 totalSamples =
        inputSamples + (settings.tailSamples ? juce::jmax ((juce::int64) 0, settings.tailSamples()) : 0);

    const auto processUntil = [&] (juce::int64 from, juce::int64 to)
    {
        for (auto start = from; start < to; start += settings.blockSize)
        {
            const auto length = (int) juce::jmin ((juce::int64) settings.blockSize, to - start);

            // A change takes effect at the start of the block that contains it. With blocks of
            // 512, one at sample 600 is applied at 512.
            for (; nextChange != changes.end() && nextChange->samplePosition < start + length; ++nextChange)
                nextChange->parameter->setValueNotifyingHost (nextChange->normalised);

            // The last block of a pass may be shorter. The final argument lets the buffer keep its
            // allocation, and the clear stops the previous block's output from being fed back in
            // as input.
            block.setSize (bufferChannels, length, false, false, true);
            block.clear();

            // Falls to 0 during the tail, where start is at or past the end of the input, so the
            // plug-in hears silence.
            const auto available =
                (int) juce::jlimit ((juce::int64) 0, (juce::int64) length, inputSamples - start);
            // Main channels beyond the input's last one repeat that channel, so a mono file feeds
            // both sides of a stereo plug-in.
            for (int channel = 0; channel < mainChannels && available > 0; ++channel)
                block.copyFrom (channel, 0, input, juce::jmin (channel, input.getNumChannels() - 1),
                                (int) start, available);

            transport.samplePosition = start;
            plugin.processBlock (block, midi);

            for (int channel = 0; channel < mainChannels; ++channel)
                output.copyFrom (channel, (int) start, block, channel, 0, length);

            if (onProgress)
                onProgress (start + length, totalSamples);
        }
    };

    processUntil (0, inputSamples);

    if (settings.tailSamples)
    {
        // Asked again because changes applied during the input may have altered the tail.
        totalSamples = inputSamples + juce::jmax ((juce::int64) 0, settings.tailSamples());
        // Keeps the audio rendered so far and clears the added space.
        output.setSize (mainChannels, (int) totalSamples, true, true);
        processUntil (inputSamples, totalSamples);
    }

    plugin.releaseResources();
    // The transport is a local object, so the plug-in must let go of it before this function
    // returns.
    plugin.setPlayHead (nullptr);
    return output;
}
} // namespace kelvo::render
