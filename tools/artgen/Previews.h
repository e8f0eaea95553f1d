#pragma once

#include <juce_core/juce_core.h>

namespace artgen
{
// Renders every embedded graphic and built-in outline into PNG files for review.
int writePreviews (const juce::File& folder);
} // namespace artgen
