/*
 * Sizes both channels once at full capacity, so the sample rate only decides how much of them is
 * used.
 */
#include "dsp/DelayBuffer.h"

#include <algorithm>

namespace kelvo::dsp
{
DelayBuffer::DelayBuffer()
{
    for (auto& channel : channels)
        channel.assign ((size_t) capacity, 0.0f);
}

void DelayBuffer::clear() noexcept
{
    for (auto& channel : channels)
        std::fill (channel.begin(), channel.end(), 0.0f);
}

int usedDelayLength (double sampleRate) noexcept
{
    // At 48 kHz this gives 192002; the cap keeps rates above 192 kHz inside the allocation.
    return (int) std::min<double> (DelayBuffer::capacity, std::ceil (sampleRate * 4000.0 / 1000.0) + 2.0);
}
} // namespace kelvo::dsp
