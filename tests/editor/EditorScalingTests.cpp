// The window shows the 495 x 457 canvas scaled uniformly to its size; a surplus strip shows the
// window's fill colour.

#include "editor/EditorFixture.h"

namespace
{
using namespace kelvo::test;

// Opens the editor and checks the size limits it starts with, then how its canvas is scaled and
// painted at several window sizes. A ScalingCase row holds a window size with the scale and the
// surplus strips expected for it. The parameterised test resizes the window to the row's size,
// reads the canvas transform, and samples two pixels of a snapshot to see where the fill colour
// shows.
struct ScalingCase
{
    int width, height;
    float scale;
    bool stripRight, stripBelow;
};

class EditorScaling : public EditorFixture, public ::testing::WithParamInterface<ScalingCase>
{
};

TEST_F (EditorFixture, OpensAt594By548WithTheAspectRatioLockedBetweenItsLimits)
{
    auto& shown = openEditor();

    EXPECT_EQ (shown.getWidth(), 594);
    EXPECT_EQ (shown.getHeight(), 548);
    EXPECT_TRUE (shown.isResizable());

    auto* constrainer = shown.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 495.0 / 457.0);
    EXPECT_EQ (constrainer->getMinimumWidth(), 594);
    EXPECT_EQ (constrainer->getMinimumHeight(), 548);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1188);
    // The heights are the widths times 457 / 495, rounded: 594 gives 548.4 and so 548, 1188 gives
    // 1096.8 and so 1097.
    EXPECT_EQ (constrainer->getMaximumHeight(), 1097);
}

TEST_P (EditorScaling, FitsTheCanvasAndFillsTheRest)
{
    const auto& c = GetParam();
    auto& shown = openEditor();
    shown.setSize (c.width, c.height);

    auto& canvas = content();
    // The canvas keeps its design bounds at each window size; the scale lives in its transform
    // alone.
    EXPECT_EQ (canvas.getBounds(), juce::Rectangle<int> (0, 0, 495, 457));
    EXPECT_NEAR (canvas.getTransform().mat00, c.scale, 1e-6f);
    EXPECT_NEAR (canvas.getTransform().mat11, c.scale, 1e-6f);

    // The canvas fits, but for rounding: 1.2 x 457 is 548.4.
    const auto corner = juce::Point<float> (495.0f, 457.0f).transformedBy (canvas.getTransform());
    EXPECT_LE (corner.x, (float) c.width + 0.5f);
    EXPECT_LE (corner.y, (float) c.height + 0.5f);

    const auto picture = shown.createComponentSnapshot (shown.getLocalBounds(), true, 1.0f);
    const auto fill = juce::Colour (0xff0f1011);
    // Comparing with the flag checks both ways: without a strip, the pixel two in from the edge
    // must differ from the fill.
    EXPECT_EQ (picture.getPixelAt (c.width - 2, c.height / 2) == fill, c.stripRight);
    EXPECT_EQ (picture.getPixelAt (c.width / 2, c.height - 2) == fill, c.stripBelow);
}

INSTANTIATE_TEST_SUITE_P (WindowSizes, EditorScaling,
                          ::testing::Values (ScalingCase{ 594, 548, 1.2f, false, false },
                                             ScalingCase{ 700, 548, 548.0f / 457.0f, true, false },
                                             ScalingCase{ 594, 1000, 1.2f, false, true },
                                             ScalingCase{ 1188, 1097, 1188.0f / 495.0f, false, false }));
} // namespace
