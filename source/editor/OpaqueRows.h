#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelvo
{
/** The rows of an ARGB picture from its first wholly opaque row to its last, when every row between
    is wholly opaque too (empty otherwise). Drawn from an RGB copy, those rows blit as a copy of
    their pixels rather than a blend. */
juce::Range<int> opaqueRows (const juce::Image& argb);
} // namespace kelvo
