#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo
{
/** Strokes a path as an amber glow: six passes from a faint wide halo to a thin white-hot core.
    intensity (clamped to at most 1) scales every pass's alpha and widthScale every pass's width;
    nothing is drawn when either is not positive. */
void strokeGlow (juce::Graphics& g, const juce::Path& path, float intensity, float widthScale);

/** One segment of a segmented control: a dark face with a soft top light and a shaded lower edge.
    Only the rounded sides get rounded corners; a square side gets a divider line instead. */
void drawSegmentFace (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, bool roundLeft,
                      bool roundRight, bool pressed);

/** A pill-shaped recess with an inner shadow falling from the top left and a faint lit lower lip. */
void drawRecessedWell (juce::Graphics& g, juce::Rectangle<float> area);

/** Stroke style of the look-and-feels: curved joints and rounded end caps. */
juce::PathStrokeType roundedStroke (float thickness);
} // namespace kelvo
