#pragma once

namespace kelvo::dsp
{
struct StereoPair
{
    float left = 0.0f;
    float right = 0.0f;
};

/** What enters the two lines from the (already gained) source. Towards full
    ping-pong the mono sum at -3 dB goes into the left line only, so the first
    repeat starts on the left however the source is panned. */
inline StereoPair pingPongFeed (StereoPair source, float pingPong) noexcept
{
    const auto a = source.left;
    const auto b = source.right;
    return { a + ((a + b) * 0.70710677f - a) * pingPong, b - b * pingPong };
}

/** Taps heading back into the lines, crossed towards the opposite side. */
inline StereoPair crossTaps (StereoPair taps, float amount) noexcept
{
    return { taps.left + (taps.right - taps.left) * amount, taps.right + (taps.left - taps.right) * amount };
}

/** Mid/side width: 1 leaves the pair alone, 0 makes it mono, 2 doubles the side. */
inline StereoPair applyWidth (StereoPair wet, float width) noexcept
{
    const auto mid = (wet.left + wet.right) * 0.5f;
    const auto side = (wet.left - wet.right) * 0.5f * width;
    return { mid + side, mid - side };
}
} // namespace kelvo::dsp
