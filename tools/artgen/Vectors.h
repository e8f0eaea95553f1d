#pragma once

#include <juce_core/juce_core.h>

namespace artgen
{
// Writes the lettered vector artwork (the logo banner, the toggle captions and the
// built-in outlines of the section titles, wordmark and logo lettering) under the
// repository root, set from the embedded Geist fonts.
int writeVectors (const juce::File& repositoryRoot);
} // namespace artgen
