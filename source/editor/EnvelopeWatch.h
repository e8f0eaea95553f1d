#pragma once

#include <cstdint>

/** What the editor's timer makes of the filter envelope each tick: whether the processor is
    running (its sample count moved within the last 150 ms), the smoothed envelope activity shown
    by the envelope slider, and the cutoff the filter curve shows, the live one while the envelope
    moves it and the `filterHz` setting otherwise. */
class EnvelopeWatch
{
public:
    explicit EnvelopeWatch (double nowMs) noexcept
        : lastTickTime (nowMs)
    {
    }

    /** One timer tick with the display feed's sample count and envelope activity. */
    void tick (int64_t samplesProcessed, float envelopeActivity, double nowMs) noexcept;

    /** Blocks arrived within the last 150 ms, as of the last tick. */
    bool isRunning() const noexcept { return running; }

    /** The smoothed activity, 0..1: it rises quickly, falls slowly and drops to 0 when stopped. */
    float activity() const noexcept { return envelopeDisplay; }

    /** The cutoff the filter curve shows. */
    float curveFrequency (float filterHz, float liveCutoffHz) const noexcept;

    static constexpr double stoppedAfterMs = 150.0;

private:
    float envelopeDisplay = 0.0f;
    double lastTickTime;
    int64_t lastSampleCount = -1;
    double lastSampleCountTime = 0.0;
    bool running = false;
};
