// The editor's two screens as the content drives them: the buffer visualizer's empty state before
// and after audio, and the filter curve following the live cutoff while the envelope moves it.

#include "editor/EditorFixture.h"
#include "processor/ParameterIds.h"

#include <cmath>

namespace
{
using namespace kelvo::test;
namespace id = kelvo::id;

class ScreenDisplays : public PlayingEditorFixture
{
protected:
    void paintContent()
    {
        juce::Image image (juce::Image::ARGB, 495, 457, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        content().paintEntireComponent (g, false);
    }
};
} // namespace

TEST_F (ScreenDisplays, TheVisualizerShowsBufferEmptyUntilAudioArrives)
{
    paintContent();
    EXPECT_TRUE (content().getVisualizer().lastPaintFoundEmpty());

    for (int b = 0; b < 100; ++b) // a second of audio: more than one delay length
        playBlock();
    paintContent();
    EXPECT_FALSE (content().getVisualizer().lastPaintFoundEmpty());
}

TEST_F (ScreenDisplays, TheCurveFollowsTheLiveCutoffAndFallsBackToTheSettingOnceAudioStops)
{
    setFromHost (id::filterHz, 400.0f);
    setFromHost (id::filterEnv, 4.0f);

    for (int b = 0; b < 30; ++b)
    {
        playBlock();
        tick (512.0 / 48.0);
    }
    auto& curve = content().getFilterCurve();
    const auto live = processor.displayFeed.cutoffHz.load();
    ASSERT_GT (live, 800.0f) << "the envelope opens the filter";
    EXPECT_EQ (curve.getShownFrequency(), live);

    // No more blocks: the live cutoff stays for 150 ms, then the curve shows filterHz again.
    tick (100.0);
    EXPECT_EQ (curve.getShownFrequency(), live);
    tick (60.0);
    EXPECT_NEAR (curve.getShownFrequency(), 400.0f, 0.5f);
}
