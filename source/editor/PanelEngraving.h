#pragma once

#include <juce_graphics/juce_graphics.h>

// The lettering and lines engraved into the panel: section titles, the frequency scale
// under the filter screen, the dividers and the captions. Everything is drawn in design
// units and lands in the cached background layer.
namespace engraving
{
// Fills the path moved by an offset: the light or dark edge that makes a cut read as cut.
void fillMoved (juce::Graphics&, const juce::Path&, juce::Point<float> offset, juce::Colour);

// Inside the path, the shadow its upper rim throws: clipped to the path, the even-odd fill
// of the grown bounds together with the path moved by `offset`.
void innerShadow (juce::Graphics&, const juce::Path&, float grow, juce::Point<float> offset, float alpha);

void drawSectionTitles (juce::Graphics&);

// The frequency scale's geometry: the filter plot spans x 22 to 125 for 20 Hz to 20 kHz.
float tickX (float hz) noexcept;
// Left edge of a scale label of width `textWidth` centred on its tick, kept within the
// filter screen (x 18 to 129).
float labelLeft (float tickX, float textWidth) noexcept;

void drawFrequencyScale (juce::Graphics&, const juce::Typeface::Ptr& monoRegular);
void drawDividers (juce::Graphics&);
void drawCaptions (juce::Graphics&, const juce::Typeface::Ptr& monoRegular);
} // namespace engraving
