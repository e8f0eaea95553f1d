#pragma once

#include "controls/ImageLevels.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Lettering carved into the panel texture: a sunken, lighter floor, walls lit from the top
// of the screen, a faint raised lip along the edge and a shadow under the upper rim. The
// layer is rendered once at 8 pixels per design unit and drawn scaled down at any size,
// from halved copies so that its fine lines stay smooth at small scales.
struct CarvedLayer
{
    static constexpr float pixelsPerUnit = 8.0f;

    juce::Image image;         // invalid: nothing to draw
    kelvo::ImageLevels levels; // the image and its halvings
    float x = 0.0f, y = 0.0f;
    float width = 0.0f, height = 0.0f;

    void setImage (const juce::Image&);
};

// Renders `shape` (design units) carved into `texture`, the texture being taken as
// stretched over `textureArea`. With `boldRight` the part right of 62 % of the shape's
// width is thickened and cut with a narrower, brighter wall. Leaves the image invalid
// when the shape is empty or the texture is not valid.
void renderCarvedLayer (CarvedLayer&, const juce::Path& shape, const juce::Image& texture,
                        juce::Rectangle<float> textureArea, bool boldRight);

void drawCarvedLayer (juce::Graphics&, const CarvedLayer&);

// The alpha of every pixel (0 to 1), row by row.
std::vector<float> alphaOf (const juce::Image&);

// Two-pass 3-4 chamfer distance transform (steps 1 and 1.414214) in place: every value
// becomes the smallest of itself and its neighbours' values plus their distance.
void chamferDistanceTransform (std::vector<float>& values, int width, int height);

// The carving's profile, in design units: how deep the floor lies `d` inside the edge
// (d < 0: outside), how far up the wall it is and how opaque the lip is.
namespace carving
{
inline constexpr float boldSplit = 0.62f;
inline constexpr float wallWidth = 0.32f, boldWallWidth = 0.2f;
inline constexpr float floorGain = 1.75f, boldFloorGain = 2.35f;
inline constexpr float lipReach = 0.55f;

float surfaceHeight (float d, float wall) noexcept;
float wallProgress (float d, float wall) noexcept; // 0 at the edge, 1 on the floor

float edgeAlpha (float d) noexcept;
} // namespace carving
