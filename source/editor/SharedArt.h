#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelvo
{
/** Makes the pictures that every editor of a process shares, unless they are made already: the
    knob frame banks and shadows, the panel's artwork, the switch thumbs and the lock button's
    faces and ring. Each is made once per process on first use anyway; made here side by side,
    they keep every core busy for the first editor's open, where made one after another as the
    editor's parts first ask for them they leave a core idle for most of it. */
void prepareSharedArt();

/** The lock button's photograph, cropped to what shows and no larger than the largest window
    needs, made once per process. */
const juce::Image& lockArtwork();
} // namespace kelvo
