/*
 * Checks the tooltip code from text to painted box: the text is cleaned and broken into at most
 * two lines, laid out, given bounds near the pointer and drawn, and the window decides which tip a
 * component shows. Text and layout are tested through free functions, bounds and drawing through a
 * style object, and tip lookup through a fixture with a real window. Expected sizes are measured
 * from the layout rather than written as numbers, so they follow whatever font the machine
 * supplies. The mouse-button tests write JUCE's global modifier state, which the fixture clears
 * after each test.
 */
#include "controls/Tooltips.h"

#include <gtest/gtest.h>

namespace
{
using kelvo_ui::balanceTooltipText;

// Measures with a 12-point default font, the yardstick for both the width precondition and the
// balance checks below.
float widthAtTooltipHeight (const juce::String& text)
{
    return juce::Font (12.0f).getStringWidthFloat (text);
}

const juce::String longTip = "Adds slowly shifting echoes to the locked sound";

TEST (TooltipText, NormalisesWhitespaceAndKeepsShortTipsOnOneLine)
{
    struct Case
    {
        const char* given;
        const char* expected;
    };
    // Runs of spaces, tabs and line breaks shrink to one space and vanish at the ends, so blank
    // input gives an empty string. The last case is a single overlong word: it has no space to
    // break at and must come back whole.
    const Case cases[] = {
        { "Adjusts locked loop time", "Adjusts locked loop time" },
        { "  Adjusts \t locked\r loop   time  ", "Adjusts locked loop time" },
        { "", "" },
        { " \n\t ", "" },
        { "Saturation", "Saturation" },
        { "\nSaturation\n", "Saturation" },
        { "Supercalifragilisticexpialidocious-and-then-some-more-to-be-really-long",
          "Supercalifragilisticexpialidocious-and-then-some-more-to-be-really-long" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (balanceTooltipText (c.given), juce::String (c.expected)) << c.given;
}

TEST (TooltipText, WideOrBrokenTipsBecomeTwoBalancedLines)
{
    // Guards the first case below: if the font made this tip narrow enough for one line, expecting
    // two lines would be wrong.
    ASSERT_GT (widthAtTooltipHeight (longTip), 190.0f);

    const juce::String cases[] = {
        longTip,
        "Freezes\ndelay",
        "Freezes\n\n\ndelay",
        "one\ntwo\nthree\nfour",
        "Filter envelope: INT/EXT source and ATT/REL shape the movement. Negative lowers cutoff, "
        "positive raises it. Double-click resets to zero.",
    };

    for (const auto& given : cases)
    {
        const auto balanced = balanceTooltipText (given);
        juce::StringArray lines;
        lines.addLines (balanced);
        ASSERT_EQ (lines.size(), 2) << balanced;
        EXPECT_FALSE (lines[0].isEmpty() || lines[1].isEmpty()) << balanced;

        // Rebuilds the input as words joined by single spaces. Equality with the joined lines
        // shows that no word is lost, repeated or reordered, and that the break replaced exactly
        // one space: "Freezes\n\n\ndelay" must give "Freezes" and "delay".
        juce::StringArray words;
        words.addTokens (given, " \r\n\t", {});
        words.removeEmptyStrings();
        EXPECT_EQ (lines.joinIntoString (" "), words.joinIntoString (" "));

        // Near the middle: moving one word across the break never makes the lines more even.
        const auto difference = std::abs (widthAtTooltipHeight (lines[0]) - widthAtTooltipHeight (lines[1]));
        const auto firstWords = juce::StringArray::fromTokens (lines[0], " ", {});
        const auto secondWords = juce::StringArray::fromTokens (lines[1], " ", {});
        // A line of one word is skipped, since moving that word would leave the line empty. For
        // "Freezes\ndelay" neither direction is tried.
        if (firstWords.size() > 1)
        {
            const auto shorter = firstWords.joinIntoString (" ", 0, firstWords.size() - 1);
            const auto longer = firstWords[firstWords.size() - 1] + " " + lines[1];
            EXPECT_LE (difference, std::abs (widthAtTooltipHeight (shorter) - widthAtTooltipHeight (longer)));
        }
        if (secondWords.size() > 1)
        {
            const auto longer = lines[0] + " " + secondWords[0];
            const auto shorter = secondWords.joinIntoString (" ", 1);
            EXPECT_LE (difference, std::abs (widthAtTooltipHeight (longer) - widthAtTooltipHeight (shorter)));
        }
    }
}

TEST (TooltipLayout, ATipJustOverOneLineShowsAsTwoLinesNeverThree)
{
    // The two trailing spaces must not push the layout to a third line.
    const auto layout = kelvo_ui::createTooltipLayout (longTip + "  ");
    EXPECT_EQ (layout.getNumLines(), 2);
    EXPECT_LE (layout.getWidth(), 210.0f);
    EXPECT_EQ (kelvo_ui::createTooltipLayout ("Adjusts locked loop time").getNumLines(), 1);
}

TEST (TooltipBounds, BoxSitsBesideThePointerAndStaysInsideTheParent)
{
    kelvo_ui::TooltipStyle style;
    const auto tip = juce::String ("Adjusts locked loop time");
    const auto layout = kelvo_ui::createTooltipLayout (tip);
    // The box is the text size rounded up to whole pixels, plus 14 across and 10 down.
    const auto w = (int) std::ceil (layout.getWidth()) + 14;
    const auto h = (int) std::ceil (layout.getHeight()) + 10;

    struct Case
    {
        const char* name;
        juce::Point<int> mouse;
        juce::Rectangle<int> parent;
        juce::Rectangle<int> expected;
    };
    // The box starts 12 right of and 18 below the pointer, so (100, 100) gives (112, 118). It is
    // then moved inside the parent: at x 480 it would start at 492 and overrun 495, so it starts
    // at 495 - w. From (-40, -40) it would start at (-28, -22) and is moved to the parent's corner
    // (20, 30). A box larger than the parent is cut down to the parent's size.
    const Case cases[] = {
        { "room to spare", { 100, 100 }, { 0, 0, 495, 457 }, { 112, 118, w, h } },
        { "right edge", { 480, 100 }, { 0, 0, 495, 457 }, { 495 - w, 118, w, h } },
        { "bottom edge", { 100, 450 }, { 0, 0, 495, 457 }, { 112, 457 - h, w, h } },
        { "corner", { 490, 450 }, { 0, 0, 495, 457 }, { 495 - w, 457 - h, w, h } },
        { "left of an offset parent", { -40, -40 }, { 20, 30, 400, 300 }, { 20, 30, w, h } },
        { "larger than the parent", { 5, 5 }, { 10, 10, w - 20, h - 4 }, { 10, 10, w - 20, h - 4 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (style.getTooltipBounds (tip, c.mouse, c.parent), c.expected) << c.name;
}

struct TipSource : juce::Component, juce::SettableTooltipClient
{
};

struct TooltipWindowTest : ::testing::Test
{
    // The modifiers are static, so a button left held here would hide the tips in later tests too.
    void TearDown() override { juce::ModifierKeys::currentModifiers = {}; }

    // Declared before the window, which is given a pointer to it: members are destroyed in reverse
    // order, so the parent outlives the window.
    juce::Component parent;
    kelvo_ui::TooltipWindow window{ &parent, 600 };
    TipSource source;
};

TEST_F (TooltipWindowTest, PropertyWinsOverTheComponentsOwnTip)
{
    // Without the property the framework decides (it also hides tips while the process is in the
    // background, as it is in a headless test run).
    source.setTooltip ("own tip");
    // The qualified name calls the base class directly, bypassing any override. Comparing the two
    // results holds whether the framework returns the tip or an empty string.
    EXPECT_EQ (window.getTipFor (source), window.juce::TooltipWindow::getTipFor (source));

    source.getProperties().set ("vantrelTooltip", "Envelope source for DUCK and ENV");
    EXPECT_EQ (window.getTipFor (source), "Envelope source for DUCK and ENV");

    // A bare component is not a tooltip client, so its tip can come from the property alone.
    juce::Component plain;
    plain.getProperties().set ("vantrelTooltip", "not a tooltip client");
    EXPECT_EQ (window.getTipFor (plain), "not a tooltip client");
}

TEST_F (TooltipWindowTest, NoTipWhileAMouseButtonIsHeld)
{
    source.setTooltip ("own tip");
    juce::Component plain;
    plain.getProperties().set ("vantrelTooltip", "property tip");

    for (const auto button :
         { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier,
           juce::ModifierKeys::middleButtonModifier })
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (button);
        EXPECT_TRUE (window.getTipFor (source).isEmpty());
        EXPECT_TRUE (window.getTipFor (plain).isEmpty());
    }

    // Shift sits in the same flags as the mouse buttons but is not one, so it must not hide the
    // tip.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (window.getTipFor (plain), "property tip");
}

TEST_F (TooltipWindowTest, RoundedBoxLetsTheParentShowAtItsCorners)
{
    // An opaque window would leave the parent unpainted behind the rounded corners.
    EXPECT_FALSE (window.isOpaque());

    kelvo_ui::TooltipStyle style;
    // The image starts fully transparent, so zero alpha at (0, 0) means that drawing left the
    // corner alone, while the centre (60, 15) must be fully opaque.
    juce::Image image (juce::Image::ARGB, 120, 30, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        style.drawTooltip (g, "Saturation", 120, 30);
    }
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (60, 15).getAlpha(), 255);
}
} // namespace
