/*
 * Synthesises a stereo test phrase from nothing but arithmetic and a seeded random generator.
 * makeDemoPhrase lays out a sixteenth-note grid, and the helpers for plucks, kicks and noise hits
 * add their samples into one shared buffer, so overlapping sounds mix. One random generator is
 * passed through all the plucks and then the noise hits, which makes the order of these calls part
 * of the result. The finished mix is scaled to a fixed peak at the end.
 */
#include "DemoPhrase.h"

#include <cmath>

namespace kelvo::render
{
namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // Equal temperament around note 69 at 440 Hz, so note 57, an octave lower, gives 220 Hz.
    double midiToHz (int note)
    {
        return 440.0 * std::pow (2.0, (note - 69) / 12.0);
    }

    // Karplus-Strong string: a burst of noise circulating through a lowpassed delay line.
    void addPluck (juce::AudioBuffer<float>& out, int start, double sampleRate, int note, float gain,
                   float pan, juce::Random& random)
    {
        // The delay line's length sets the pitch: 220 Hz at 48000 Hz gives 218 samples. The
        // minimum of 2 keeps the line usable when the note is very high for the sample rate.
        const auto period = juce::jmax (2, (int) std::round (sampleRate / midiToHz (note)));
        std::vector<float> line ((size_t) period);
        for (auto& s : line)
            s = random.nextFloat() * 2.0f - 1.0f;

        // Cut to the room left in the buffer. A start past the end gives a negative length, and
        // the loop then does not run.
        const auto length = juce::jmin (out.getNumSamples() - start, (int) (sampleRate * 1.6));
        // Equal-power panning: the squares of the two gains add up to gain squared at any pan from
        // 0 (left) to 1 (right).
        const float left = gain * std::sqrt (1.0f - pan), right = gain * std::sqrt (pan);
        size_t index = 0;
        float previous = 0.0f;

        for (int i = 0; i < length; ++i)
        {
            const auto current = line[index];
            // Averaging neighbouring samples dulls the tone a little on each pass round the line,
            // and 0.996 makes the whole string die away.
            line[index] = 0.996f * 0.5f * (current + previous);
            previous = current;
            index = (index + 1) % line.size();

            out.addSample (0, start + i, current * left);
            out.addSample (1, start + i, current * right);
        }
    }

    void addKick (juce::AudioBuffer<float>& out, int start, double sampleRate)
    {
        const auto length = juce::jmin (out.getNumSamples() - start, (int) (sampleRate * 0.35));
        double phase = 0.0;

        for (int i = 0; i < length; ++i)
        {
            const auto t = i / sampleRate;
            const auto hz = 45.0 + 110.0 * std::exp (-t * 30.0);
            // The phase is accumulated because the pitch moves, from 155 Hz at the start down
            // towards 45 Hz. Computing sin (twoPi * hz * t) directly would bend the sweep.
            phase += twoPi * hz / sampleRate;
            const auto s = (float) (0.8 * std::sin (phase) * std::exp (-t * 9.0));
            out.addSample (0, start + i, s);
            out.addSample (1, start + i, s);
        }
    }

    void addNoiseHit (juce::AudioBuffer<float>& out, int start, double sampleRate, double decay, float gain,
                      double toneHz, juce::Random& random)
    {
        const auto length = juce::jmin (out.getNumSamples() - start, (int) (sampleRate * 0.3));
        float highPassed = 0.0f, lastNoise = 0.0f;

        for (int i = 0; i < length; ++i)
        {
            const auto t = i / sampleRate;
            const auto noise = random.nextFloat() * 2.0f - 1.0f;
            // One-pole high-pass: it passes on the change between noise samples and lets slow
            // movement decay, which leaves a bright hiss.
            highPassed = 0.7f * (highPassed + noise - lastNoise);
            lastNoise = noise;
            // A toneHz of 0 means noise alone, as the hats use it. The snare adds a 190 Hz body.
            const auto tone = toneHz > 0.0 ? 0.5 * std::sin (twoPi * toneHz * t) : 0.0;
            const auto s = (float) ((highPassed + tone) * std::exp (-t * decay)) * gain;
            out.addSample (0, start + i, s);
            out.addSample (1, start + i, s);
        }
    }
} // namespace

juce::AudioBuffer<float> makeDemoPhrase (double sampleRate, double bpm)
{
    const auto beat = 60.0 / bpm;
    const auto sixteenth = beat / 4.0;
    // Twelve beats, or three bars of 4/4: 6 seconds at 120 BPM. The notes and drums start within
    // the first two.
    const auto totalSeconds = beat * 4.0 * 3.0;

    juce::AudioBuffer<float> out (2, (int) std::ceil (totalSeconds * sampleRate));
    out.clear();
    // The fixed seed gives the same noise on every run, so renders can be compared.
    juce::Random random (0x4b656c76);

    const auto at = [&] (double seconds) { return (int) std::round (seconds * sampleRate); };

    // A minor-pentatonic figure, sixteenth positions within two bars.
    struct Note
    {
        int step, note;
        float pan;
    };
    const Note melody[] = { { 0, 57, 0.35f },  { 3, 60, 0.6f },   { 6, 64, 0.4f },  { 8, 67, 0.65f },
                            { 11, 64, 0.45f }, { 14, 62, 0.55f }, { 16, 57, 0.4f }, { 19, 60, 0.6f },
                            { 22, 69, 0.35f }, { 24, 67, 0.6f },  { 26, 64, 0.5f } };

    for (const auto& n : melody)
        addPluck (out, at (n.step * sixteenth), sampleRate, n.note, 0.45f, n.pan, random);

    for (int step = 0; step < 32; ++step)
    {
        const auto start = at (step * sixteenth);

        // Kicks fall on beats 1 and 3 of both bars, with an extra one at step 27. Snares take
        // beats 2 and 4, and hats every eighth, louder off the beat.
        if (step % 8 == 0 || step == 27)
            addKick (out, start, sampleRate);
        if (step % 8 == 4)
            addNoiseHit (out, start, sampleRate, 18.0, 0.35f, 190.0, random);
        if (step % 2 == 0)
            addNoiseHit (out, start, sampleRate, 70.0, step % 4 == 2 ? 0.12f : 0.07f, 0.0, random);
    }

    // Leave headroom for the echoes to build on.
    if (const auto peak = out.getMagnitude (0, out.getNumSamples()); peak > 0.0f)
        out.applyGain (juce::Decibels::decibelsToGain (-6.0f) / peak);

    return out;
}
} // namespace kelvo::render
