#include "controls/ThumbMaterial.h"
#include "controls/knobframes/KnobFrameBank.h"
#include "editor/PanelArt.h"
#include "editor/SharedArt.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// The box of pixels whose alpha is above 96, as the lock's crop finds it.
juce::Rectangle<int> visibleBox (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    juce::Rectangle<int> box;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() > 96)
                box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });
    return box;
}
} // namespace

// Editors opened side by side, and parts of one asking for their pictures while the rest is made:
// every picture is made once and whole. (Under ThreadSanitizer this is the race check.)
TEST (SharedArt, IsMadeOnceAndWholeWhileOtherThreadsAskForIt)
{
    std::vector<std::thread> threads;
    threads.emplace_back ([] { kelvo::prepareSharedArt(); });
    threads.emplace_back ([] { kelvo::prepareSharedArt(); });
    threads.emplace_back (
        []
        {
            kelvo::getThumbMaterialLevels (kelvo::ThumbOrientation::horizontal);
            PanelArt::embedded();
            kelvo::lockArtwork();
        });
    for (auto& t : threads)
        t.join();

    const auto timeKnob = varevid::knob::getTimeKnobFrameBank();
    const auto graphite = varevid::knob::getKnobFrameBank();
    for (const auto* bank : { timeKnob.get(), graphite.get() })
    {
        ASSERT_EQ (bank->frames.size(), (size_t) varevid::knob::FrameBank::numFrames);
        for (const auto& frame : bank->frames)
            ASSERT_TRUE (frame.isValid());
    }

    EXPECT_EQ (kelvo::getThumbMaterial (kelvo::ThumbOrientation::vertical).getBounds(),
               juce::Rectangle<int> (342, 606));
    EXPECT_EQ (kelvo::getThumbMaterial (kelvo::ThumbOrientation::horizontal).getBounds(),
               juce::Rectangle<int> (606, 342));
    EXPECT_TRUE (PanelArt::embedded()->panelTexture.isValid());
    EXPECT_TRUE (varevid::knob::getKnobShadowImage (true).isValid());
}

// The lock's photograph is cropped to its visible orb and brought down to 512 pixels: the orb
// then reaches every edge of the image.
TEST (SharedArt, LockArtworkIsTheVisibleOrbAtMostFiveHundredTwelvePixels)
{
    const auto& lock = kelvo::lockArtwork();
    ASSERT_TRUE (lock.isValid());
    EXPECT_EQ (juce::jmax (lock.getWidth(), lock.getHeight()), 512);

    const auto box = visibleBox (lock);
    EXPECT_LE (box.getX(), 1);
    EXPECT_LE (box.getY(), 1);
    EXPECT_GE (box.getRight(), lock.getWidth() - 1);
    EXPECT_GE (box.getBottom(), lock.getHeight() - 1);
}
