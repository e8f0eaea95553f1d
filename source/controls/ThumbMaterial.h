#pragma once

#include "controls/ImageLevels.h"

#include <juce_graphics/juce_graphics.h>

namespace kelvo
{
/** Which way a switch thumb lies: a vertical thumb (342 x 606 pixels) stands upright in the
    three-position switch with its groove running across it; a horizontal one (606 x 342) lies in a
    slide switch with its groove running from top to bottom. */
enum class ThumbOrientation
{
    vertical,
    horizontal
};

/** The brushed, capsule-shaped face of a switch thumb, lit from the upper left, with a narrow
    groove across its middle. A fresh image each call; controls use the shared one below. */
juce::Image renderThumbMaterial (ThumbOrientation);

/** The process-wide thumb image of each orientation, rendered on first use and shared by every
    switch of every editor. */
const juce::Image& getThumbMaterial (ThumbOrientation);

/** The shared thumb image with its halvings, for drawing it at a switch's few physical pixels. */
const ImageLevels& getThumbMaterialLevels (ThumbOrientation);
} // namespace kelvo
