// The panel's level meters inside the editor: audio through the processor reaches the meters
// through the display feed and the content's timer, and the editor's picture shows them.

#include "editor/EditorFixture.h"
#include "editor/MeterBallistics.h"

#include <cmath>

namespace
{
using namespace kelvo::test;

class PanelMeters : public PlayingEditorFixture
{
protected:
    // The editor at its opening size (scale 1.2), as a host's window shows it.
    juce::Image picture() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    // A pixel of the picture at a design position of the input meter (meter units, x from the
    // face's centre line at 352.4, y from its top at 361).
    juce::Colour inputMeterPixel (const juce::Image& image, float x, float y)
    {
        const auto at = juce::Point<float> (352.4f + x, 361.0f + y).transformedBy (content().getTransform());
        return image.getPixelAt ((int) at.x, (int) at.y);
    }

    juce::Colour topSegment (const juce::Image& image)
    {
        return inputMeterPixel (image, meter::channelLeft[0] + meter::segmentWidth / 2.0f,
                                meter::segmentTop (17) + meter::segmentHeight / 2.0f);
    }

    juce::Colour clipLamp (const juce::Image& image) { return inputMeterPixel (image, 0.0f, -2.7f); }
};
} // namespace

TEST_F (PanelMeters, AFullScaleSignalLightsTheTopSegmentAndTheClipLampUntilTheyFallBack)
{
    tick();
    const auto atRest = picture();
    EXPECT_LT (topSegment (atRest).getRed(), 80) << "unlit top segment";
    EXPECT_LT (clipLamp (atRest).getRed(), 80) << "unlit clip lamp";

    playBlock (1.2f);
    tick();
    const auto clipping = picture();
    EXPECT_GT (topSegment (clipping).getRed(), 180);
    EXPECT_GT (topSegment (clipping).getRed(), topSegment (clipping).getBlue() + 40)
        << "the warm top segment";
    EXPECT_GT (clipLamp (clipping).getRed(), 180);

    // Two seconds of silence: the bar has fallen 48 dB and the lamp has gone out.
    for (int t = 0; t < 120; ++t)
    {
        playBlock (0.0f);
        tick();
    }
    const auto after = picture();
    EXPECT_LT (topSegment (after).getRed(), 80);
    EXPECT_LT (clipLamp (after).getRed(), 80);
}
