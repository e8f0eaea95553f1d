#pragma once

#include "editor/PixelGrid.h"

#include <juce_graphics/juce_graphics.h>

namespace kelvo
{
/** Fills a rounded rectangle as it would be filled whole, but in up to three pieces split at
    device pixel rows of the grid the graphics paints on: the straight middle as a rectangle and
    each rounded end as a small path under a clip around it. As the splits fall on row boundaries
    no pixel is shared between pieces, so they cover what the whole shape would. Ends that lie
    outside `visibleRows` (local coordinates, the clip the caller set) are left out. */
void fillRoundedBar (juce::Graphics& g, juce::Rectangle<float> shape, float corner, const PixelGrid& grid,
                     juce::Range<float> visibleRows);

/** Rounded bars of one colour that do not overlap, collected to be filled together: each is cut
    as fillRoundedBar cuts it, its rounded ends going into one path and its straight middle into a
    list of rectangles, so that the lot costs one path fill and a few rectangle fills. */
class RoundedBarBatch
{
public:
    void add (juce::Rectangle<float> shape, float corner, const PixelGrid& grid,
              juce::Range<float> visibleRows);

    /** Fills every bar added since the last fill in the current colour, and forgets them. */
    void fill (juce::Graphics& g);

    bool isEmpty() const noexcept { return middles.isEmpty() && ends.isEmpty(); }

private:
    juce::Path ends;
    juce::RectangleList<float> middles;
};
} // namespace kelvo
