#pragma once

namespace kelvo::dsp
{
/** Input gain in double precision, ramped over 20 ms. Bypass asks for unity so a
    fully bypassed instance hands the host back exactly what it sent. */
struct InputGainRamp
{
    double current = 1.0;
    double target = 1.0;
    double step = 0.0;
    int rampLength = 1;
    int countdown = 0;

    /** The gain `inGain` (dB) asks for; non-finite counts as 0 dB. */
    static double gainFor (float decibels, bool bypassed) noexcept;

    /** Starts at the requested gain, with no ramp pending. */
    void prepare (double sampleRate, float decibels, bool bypassed) noexcept;

    /** Scales the first `numChannels` channels in place. */
    void process (float* const* channels, int numChannels, int numSamples, float decibels,
                  bool bypassed) noexcept;

private:
    static void scaleFrame (float* const* channels, int numChannels, int index, float gain) noexcept;
};
} // namespace kelvo::dsp
