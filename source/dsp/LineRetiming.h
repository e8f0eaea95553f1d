#pragma once

#include <span>
#include <vector>

namespace kelvo::dsp
{
// Moves the newest material of a delay line to a new sample rate so that it keeps
// its length in milliseconds: the last oldCount samples before writePosition (in a
// ring of oldLength samples) are stretched by linear interpolation to newCount
// samples and placed at the end of the first newLength samples, just behind a write
// position of 0. Everything else in the line is cleared.
//
// scratch receives the copy; the caller reserves it (this is the only place the
// engine allocates after construction, and it happens only while preparing).
void retimeLineTail (std::span<float> line, int oldLength, int writePosition, int oldCount, int newLength,
                     int newCount, std::vector<float>& scratch);
} // namespace kelvo::dsp
