/*
 * Prepares hover help from choosing the text to drawing the box. TooltipWindow decides which text
 * a component shows, and TooltipStyle sizes and paints it. Both the sizing and the painting build
 * their layout through createTooltipLayout, which balances the text first, so the box fits the
 * lines drawn in it.
 */
#include "controls/Tooltips.h"

#include <cmath>
#include <limits>

namespace kelvo_ui
{
namespace
{
    constexpr float textHeight = 12.0f;
    // Kept below maximumLayoutWidth, so a tip accepted as one line is not wrapped again by the
    // layout.
    constexpr float singleLineLimit = 190.0f;
    constexpr float maximumLayoutWidth = 210.0f;
    constexpr int marginX = 7, marginY = 5;
    const juce::Point<int> offsetFromMouse{ 12, 18 };

    const juce::Colour textColour{ 0xffc8cdcf };
    const juce::Colour boxFill{ 0xff222628 };
    const juce::Colour boxOutline{ 0xff41474a };
    constexpr float boxCorner = 3.0f;
    constexpr float outlineThickness = 0.7f;

    // No typeface named: the tip reads in whatever sans-serif face the framework resolves.
    juce::Font tooltipFont()
    {
        return juce::Font (textHeight);
    }

    float widthOf (const juce::StringArray& words, int start, int end)
    {
        return tooltipFont().getStringWidthFloat (words.joinIntoString (" ", start, end - start));
    }

    /** The number of leading words whose line is closest in width to the rest (the first on ties). */
    int balancedSplitPoint (const juce::StringArray& words)
    {
        // Needs at least two words; splits run from 1 to size - 1, so neither line is empty.
        // Ignoring spaces, words 40, 40 and 90 wide differ by 90 when split after the first and by
        // 10 after the second, so the result is 2.
        auto best = 1;
        auto bestDifference = std::numeric_limits<float>::max();
        for (int i = 1; i < words.size(); ++i)
        {
            const auto difference = std::abs (widthOf (words, 0, i) - widthOf (words, i, words.size()));
            if (difference < bestDifference)
            {
                best = i;
                bestDifference = difference;
            }
        }
        return best;
    }
} // namespace

juce::String balanceTooltipText (const juce::String& text)
{
    juce::StringArray words;
    words.addTokens (text, " \r\n\t", {});
    // Adjacent whitespace yields empty tokens, which would come back as double spaces when joined.
    words.removeEmptyStrings();

    const auto singleLine = words.joinIntoString (" ");
    // Covers blank text and single words, however wide, before balancedSplitPoint needs two words.
    if (words.size() < 2)
        return singleLine;

    // The break is looked for in the original text because the words no longer hold it. It only
    // forces two lines; where it stood is not kept.
    if (!text.containsChar ('\n') && tooltipFont().getStringWidthFloat (singleLine) <= singleLineLimit)
        return singleLine;

    const auto split = balancedSplitPoint (words);
    return words.joinIntoString (" ", 0, split) + "\n" + words.joinIntoString (" ", split);
}

juce::TextLayout createTooltipLayout (const juce::String& text)
{
    juce::AttributedString attributed;
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (balanceTooltipText (text), tooltipFont(), textColour);

    juce::TextLayout layout;
    // A balanced line wider than the limit is wrapped again here, so a very long tip can take more
    // than two lines.
    layout.createLayout (attributed, maximumLayoutWidth);
    return layout;
}

juce::Rectangle<int> TooltipStyle::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                     juce::Rectangle<int> parentArea)
{
    const auto layout = createTooltipLayout (tipText);
    // Rounded up so the text area is never narrower than the text: a layout 100.2 wide gives 101 +
    // 14 = 115.
    const auto w = (int) std::ceil (layout.getWidth()) + 2 * marginX;
    const auto h = (int) std::ceil (layout.getHeight()) + 2 * marginY;

    // Beside and below the pointer, pushed back inside the parent near its right and bottom edges.
    const auto wanted = screenPos + offsetFromMouse;
    // In a parent 300 wide starting at 0, a box 115 wide wanted at 262 moves back to 185. The jmax
    // keeps the upper limit from falling below the lower one when the box is larger than the
    // parent; the box then starts at the parent's edge and is cut to its size below.
    const auto x = juce::jlimit (parentArea.getX(),
                                 parentArea.getX() + juce::jmax (parentArea.getWidth() - w, 0), wanted.x);
    const auto y = juce::jlimit (parentArea.getY(),
                                 parentArea.getY() + juce::jmax (parentArea.getHeight() - h, 0), wanted.y);
    return { x, y, juce::jmin (w, parentArea.getWidth()), juce::jmin (h, parentArea.getHeight()) };
}

void TooltipStyle::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // The half-pixel inset keeps the outline, drawn centred on this edge, inside the window; jmax
    // prevents a negative size.
    const juce::Rectangle<float> box (0.5f, 0.5f, juce::jmax ((float) width - 1.0f, 0.0f),
                                      juce::jmax ((float) height - 1.0f, 0.0f));
    g.setColour (boxFill);
    g.fillRoundedRectangle (box, boxCorner);
    g.setColour (boxOutline);
    g.drawRoundedRectangle (box, boxCorner, outlineThickness);

    createTooltipLayout (text).draw (g, { (float) marginX, (float) marginY, (float) (width - 2 * marginX),
                                          (float) (height - 2 * marginY) });
}

TooltipWindow::TooltipWindow (juce::Component* parent, int delayMs)
    : juce::TooltipWindow (parent, delayMs)
{
    // The box has rounded corners, so what lies behind them must show through.
    setOpaque (false);
}

juce::String TooltipWindow::getTipFor (juce::Component& component)
{
    // Tested before the property lookup, so these cases suppress both sources of text.
    if (component.isCurrentlyBlockedByAnotherModalComponent() ||
        juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return {};

    // The property wins by being present, so one holding an empty text hides the component's own
    // tooltip.
    if (const auto* tip = component.getProperties().getVarPointer (tooltipProperty))
        return tip->toString();

    return juce::TooltipWindow::getTipFor (component);
}
} // namespace kelvo_ui
