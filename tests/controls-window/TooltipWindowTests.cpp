// The tooltip window as a user meets it: a real top-level window on an X server, the pointer moved
// and the button pressed by the server itself, and the framework's own tooltip timer deciding when
// a tip shows.

#include "controls/Tooltips.h"
#include "window/XScreen.h"

#include <gtest/gtest.h>

namespace
{
using namespace kelvo::test;

struct TipSource : juce::Component, juce::SettableTooltipClient
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff3a3f42)); }
};

/** An editor-sized window with two tip sources, one near its right edge, and the tooltip window. */
struct TipBoard : juce::Component
{
    TipBoard()
    {
        setSize (495, 300);
        for (auto* source : { &left, &nearRightEdge })
            addAndMakeVisible (source);
        left.setBounds (40, 40, 120, 40);
        nearRightEdge.setBounds (420, 200, 75, 40);

        left.setTooltip ("its own tip");
        left.getProperties().set ("vantrelTooltip", "Envelope source for DUCK and ENV");
        // Property tips show whether or not the framework takes this process for the foreground one
        // (client tips do not, and a test run under Xvfb has no window manager to make it so).
        nearRightEdge.getProperties().set ("vantrelTooltip",
                                           "Adds slowly shifting echoes to the locked sound");

        tooltips.setLookAndFeel (&style);
        setOpaque (true);
        addToDesktop (0);
        setTopLeftPosition (60, 60);
        setVisible (true);
        pumpMessages (400);
    }

    ~TipBoard() override { tooltips.setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1b1e20)); }

    /** Moves the pointer to a point of the board, in small steps as a hand would, then rests. */
    void pointAt (const XScreen& screen, juce::Point<int> local, int restMs)
    {
        const auto target = localPointToGlobal (local);
        for (int i = 1; i <= 4; ++i)
        {
            screen.moveTo (target + juce::Point<int> (4 - i, 0));
            pumpMessages (20);
        }
        pumpMessages (restMs);
    }

    kelvo_ui::TooltipStyle style;
    TipSource left, nearRightEdge;
    kelvo_ui::TooltipWindow tooltips{ this, 600 };
};

TEST (TooltipInAWindow, ShowsThePropertyTipBesideThePointerAfterTheDelay)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display";

    const XScreen screen;
    ASSERT_TRUE (screen.isOpen());
    TipBoard board;

    board.pointAt (screen, { 100, 60 }, 250);
    EXPECT_FALSE (board.tooltips.isVisible()) << "shown before its delay";

    pumpMessages (900);
    ASSERT_TRUE (board.tooltips.isVisible());
    EXPECT_EQ (board.tooltips.getPosition(), juce::Point<int> (112, 78));

    const auto expected = board.style.getTooltipBounds ("Envelope source for DUCK and ENV", { 100, 60 },
                                                        board.getLocalBounds());
    EXPECT_EQ (board.tooltips.getBounds(), expected) << "sized for the property's text, not the client's own";

    // The box as it reaches the screen: its fill inside, and at its rounded corner the tip source it
    // lies over.
    const auto onScreen = screen.grab (board.tooltips.getScreenBounds());
    EXPECT_EQ (onScreen.getPixelAt (onScreen.getWidth() / 2, 2).getARGB(), 0xff222628u);
    EXPECT_EQ (onScreen.getPixelAt (0, 0).getARGB(), 0xff3a3f42u);
}

TEST (TooltipInAWindow, TipNearTheEdgeStaysInsideAndNoneShowsWhileTheButtonIsHeld)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display";

    const XScreen screen;
    ASSERT_TRUE (screen.isOpen());
    TipBoard board;

    board.pointAt (screen, { 480, 220 }, 1300);
    ASSERT_TRUE (board.tooltips.isVisible());
    EXPECT_TRUE (board.getLocalBounds().contains (board.tooltips.getBounds()));
    EXPECT_EQ (board.tooltips.getRight(), board.getWidth()) << "pushed in from the right edge";
    EXPECT_GT (board.tooltips.getHeight(), 30) << "two lines";

    // Press on the source and hold: the press hides the tip, and none comes back while held.
    screen.press (true);
    pumpMessages (100);
    board.pointAt (screen, { 100, 60 }, 1300);
    EXPECT_FALSE (board.tooltips.isVisible());
    screen.press (false);
    pumpMessages (100);
}
} // namespace
