#pragma once

#include <array>

// The level meters' model: how one channel's bar, peak marker and clip lamp move from
// tick to tick, and where a level sits on the 18-segment scale. Pure functions of the
// input peak and the elapsed time, so that the timer and the tests step it alike.
namespace meter
{
struct MeterChannel
{
    float level = 0.0f;    // falling bar level, linear
    float peak = 0.0f;     // peak-hold level, linear
    float holdTime = 0.0f; // seconds left before the peak starts to fall
    float clipTime = 0.0f; // seconds left to show the clip lamp
};

using StereoChannels = std::array<MeterChannel, 2>; // left, right

inline constexpr int numSegments = 18;
inline constexpr float floorDb = -60.0f;
inline constexpr float floorGain = 0.001f; // -60 dB: anything below reads as silence
inline constexpr float fallDbPerSecond = 24.0f;
inline constexpr float peakFallDbPerSecond = 12.0f;
inline constexpr float peakHoldSeconds = 1.0f;
inline constexpr float clipHoldSeconds = 1.5f;

// 10^(dB / 20), and exactly 0 at or below -100 dB.
float gainOfDecibels (float dB) noexcept;

// A tick's elapsed time as the ballistics take it: clamped to [0, 60] s, 0 when not finite.
float tickSeconds (double elapsedSeconds) noexcept;

// Advances one channel by dt seconds with the peak the feed collected since the last tick
// (non-finite or negative peaks count as 0).
void advance (MeterChannel&, float inputPeak, float dt) noexcept;

// Segment j (0 at the bottom) lights when the level reaches this threshold.
float segmentThresholdDb (int segment) noexcept;
float segmentThresholdGain (int segment) noexcept;
int litSegments (float level) noexcept;

// Meter-face geometry, in meter units (x from the face's centre line, y from its top).
inline constexpr float faceWidth = 16.8f;
inline constexpr float faceHeight = 59.0f;
inline constexpr float segmentWidth = 5.35f;
inline constexpr float segmentHeight = 2.1422224f;
inline constexpr std::array<float, 2> channelLeft{ -5.9f, 0.55f };

float segmentTop (int segment) noexcept;
float levelY (float dB) noexcept; // 0 dB at 2.8, -60 dB and below at 57.2
} // namespace meter
