#pragma once

/** The magnitude response of the output filter as a second-order analytic model, for display
    only: it does not read the audio. */
struct FilterResponse
{
    enum Type
    {
        highPass = 0,
        lowPass = 1,
        notch = 2
    };

    double sampleRate = 48000.0;
    double cutoffHz = 1000.0;
    double quality = 0.707;
    int type = lowPass;

    /** The quality for a `filterRes` value (0..1): 0.707 to 10.007, as the filter itself. */
    static double qualityOf (float resonance) noexcept;

    /** The cutoff actually in force: the filter never runs above 0.49 × the sample rate. */
    double effectiveCutoff() const noexcept;

    /** Linear gain at frequency f; 0 at and above half the sample rate. */
    double magnitude (double f) const noexcept;
};
