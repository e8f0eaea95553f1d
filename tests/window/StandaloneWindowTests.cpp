// The Standalone application opens the same editor in its own window.

#include "window/XScreen.h"

#include <gtest/gtest.h>

namespace
{
using namespace kelvo::test;

TEST (StandaloneWindow, ShowsTheEditor)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display";

    const XScreen screen;
    ASSERT_TRUE (screen.isOpen());

    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray{ KELVO_STANDALONE_APP }, 0));

    std::optional<juce::Rectangle<int>> window;

    for (int i = 0; i < 100 && !window.has_value(); ++i)
    {
        juce::Thread::sleep (100);
        window = screen.findLargestWindow();
    }

    ASSERT_TRUE (window.has_value()) << "the application showed no window";

    // The first editor renders its knobs first, which a sanitizer build takes several seconds for.
    auto picture = screen.grab (*window);
    for (int i = 0; i < 300 && distinctColours (picture) <= 50; ++i)
    {
        juce::Thread::sleep (100);
        picture = screen.grab (*window);
    }
    app.kill();

    EXPECT_GE (window->getWidth(), 594);
    EXPECT_GE (window->getHeight(), 548);
    EXPECT_GT (distinctColours (picture), 50) << "the window shows next to nothing";
    EXPECT_TRUE (writePng (picture, juce::File (KELVO_SCREENSHOT_DIR).getChildFile ("standalone.png")));
}
} // namespace
