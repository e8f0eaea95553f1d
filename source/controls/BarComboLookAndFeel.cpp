/*
 * Draws a closed combo box as a chevron chip beside a dark text field, and its menu as tinted
 * rows. JUCE calls these overrides: the options and ideal item size settle the menu's layout
 * before the background and rows are painted. Menu, box and label text share one font, so the
 * width measured for a row is that of the text later drawn in it. Within a row, space is handed
 * out from both ends and the item text gets what is left.
 */
#include "controls/BarComboLookAndFeel.h"

#include "controls/DrawingRoutines.h"
#include "theme/Palette.h"

#include <cmath>

namespace kelvo
{
namespace
{
    const juce::Colour fieldFace{ 0xff1c2022 };
    const juce::Colour menuOutline{ 0xff50575b };
    const juce::Colour separatorLine{ 0xff3b4246 };
} // namespace

void BarComboLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                        juce::ComboBox& box)
{
    // The pressed look follows the open menu, not the button-down argument, which is ignored. The
    // chip's right side stays square so that it meets the field without a gap.
    const auto open = box.isPopupActive();
    const auto chip = (float) chipWidth;
    drawSegmentFace (g, { 0.0f, 0.0f, chip, (float) height }, 4.8f, roundLeftChip, false, open);

    // Both sizes stop at zero when the box is smaller than the chip or the edges. A box of 200 by
    // 24 gives a field 162 wide and 22.8 high.
    const auto fw = (float) juce::jmax (width - chipWidth, 0);
    const auto fh = juce::jmax ((float) height - 1.2f, 0.0f);
    // The full-height background goes down first; the face then leaves 0.6 of it showing above and
    // below as a thin border.
    g.setColour (palette::screenBackground);
    g.fillRect (juce::Rectangle<float> (chip, 0.0f, fw, (float) height));
    g.setColour (fieldFace);
    g.fillRect (juce::Rectangle<float> (chip, 0.6f, fw, fh));

    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.drawLine (chip, fh + 0.1f, chip + fw, fh + 0.1f, 0.6f);
    // A dark line closes the field inside its right edge: at width 200 it covers 199 to 200.
    g.setColour (palette::segmentBlack);
    g.fillRect (juce::Rectangle<float> (chip - 1.0f + fw, 0.6f, 1.0f, fh));

    // The chevron runs from 15.4 to 22.6, centred on 19, half of chipWidth. These are fixed
    // numbers, so a new chip width needs new ones.
    const auto my = (float) height * 0.5f;
    juce::Path chevron;
    chevron.startNewSubPath (15.4f, my - 1.8f);
    chevron.lineTo (19.0f, my + 1.8f);
    chevron.lineTo (22.6f, my - 1.8f);
    g.setColour (open ? palette::accent : palette::textSecondary);
    g.strokePath (chevron, roundedStroke (1.34f));
}

void BarComboLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text starts 9 past the 38-wide chip and ends 4 before the right edge: a box 200 wide
    // gives a label from 47 to 196.
    label.setBounds (47, 0, box.getWidth() - 51, box.getHeight());
    label.setFont (getComboBoxFont (box));
}

juce::Font BarComboLookAndFeel::getPopupMenuFont()
{
    return fontOf (monoRegular, 10.5f).withExtraKerningFactor (0.035f);
}

juce::Font BarComboLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return getPopupMenuFont();
}

juce::Font BarComboLookAndFeel::getLabelFont (juce::Label&)
{
    return getPopupMenuFont();
}

juce::PopupMenu::Options BarComboLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box,
                                                                              juce::Label&)
{
    // The selected item is scrolled into view and starts out highlighted. The minimum of 160
    // matches the lower limit in getIdealPopupMenuItemSize.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withInitiallySelectedItem (box.getSelectedId())
        .withMinimumWidth (juce::jmax (box.getWidth(), 160))
        .withMaximumNumColumns (1)
        .withStandardItemHeight (itemHeight);
}

void BarComboLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box,
                                                               juce::Label& label)
{
    // Full opacity keeps the placeholder as strong as a chosen item's text. Taking off the label's
    // border places it where the label would draw its own text.
    g.setColour (box.findColour (juce::ComboBox::textColourId).withAlpha (1.0f));
    g.setFont (getLabelFont (label));
    g.drawText (box.getTextWhenNothingSelected(), label.getBorderSize().subtractedFrom (label.getBounds()),
                label.getJustificationType(), true);
}

void BarComboLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (fieldFace);
    g.setColour (menuOutline);
    // A stroke is centred on its path, so the half-unit inset keeps the whole 1-unit outline
    // inside the menu.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 4.0f, 1.0f);
}

void BarComboLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int,
                                                     int& idealWidth, int& idealHeight)
{
    idealHeight = isSeparator ? 8 : itemHeight;
    // Rounding up avoids cutting off a fraction of the last character. The added 48 covers the 41
    // that drawPopupMenuItem sets aside (10 at each side and the 21 icon column) plus 7 spare. A
    // text 200 wide asks for 248; one over 312 is held at 360.
    const auto textWidth = (int) std::ceil (getPopupMenuFont().getStringWidthFloat (text));
    idealWidth = juce::jlimit (160, 360, textWidth + 48);
}

void BarComboLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                             bool isSeparator, bool isActive, bool isHighlighted,
                                             bool isTicked, bool hasSubMenu, const juce::String& text,
                                             const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                             const juce::Colour* textColour)
{
    // Separators return here, so they never receive a fill, tick or text.
    if (isSeparator)
    {
        g.setColour (separatorLine);
        g.drawHorizontalLine (area.getY() + area.getHeight() / 2, (float) area.getX() + 10.0f,
                              (float) area.getRight() - 10.0f);
        return;
    }

    if (isHighlighted || isTicked)
    {
        // Highlighting wins over the tick, so a ticked row under the pointer takes the first fill.
        g.setColour (isHighlighted ? itemFills[0] : itemFills[1]);
        g.fillRect (area.getX() + 2, area.getY(), juce::jmax (area.getWidth() - 4, 0), area.getHeight());
    }

    // The icon column is reserved even when a row has neither tick nor icon, which keeps all texts
    // aligned. In a row 200 wide, inner is 180, the text starts at 31 and rest is 149.
    const auto inner = juce::jmax (area.getWidth() - 20, 0);
    const auto iconColumn = juce::jmin (inner, 21);
    const auto tx = area.getX() + 10 + iconColumn;
    auto rest = inner - iconColumn;

    // A ticked row shows its tick in place of any icon, as both use the same column.
    if (isTicked)
    {
        const auto c = (float) (area.getX() + 10 + iconColumn / 2);
        const auto m = (float) (area.getY() + area.getHeight() / 2);
        juce::Path tick;
        tick.startNewSubPath (c - 5.0f, m);
        tick.lineTo (c - 1.0f, m + 4.0f);
        tick.lineTo (c + 6.0f, m - 4.0f);
        g.setColour (tickColour);
        g.strokePath (tick, roundedStroke (1.7f));
    }
    else if (icon != nullptr)
    {
        // The icon is scaled to fit a box inset by 3 at top and bottom, 15 wide in a full column;
        // the limits at zero keep a tiny row from giving a negative size.
        icon->drawWithin (g,
                          juce::Rectangle<int> (area.getX() + 13, area.getY() + 3,
                                                juce::jmax (iconColumn - 6, 0),
                                                juce::jmax (area.getHeight() - 6, 0))
                              .toFloat(),
                          juce::RectanglePlacement::centred, isActive ? 1.0f : 0.4f);
    }

    g.setFont (getPopupMenuFont());
    // A colour supplied for the item wins over the palette. Multiplying its alpha, rather than
    // setting it, keeps any transparency it already has when the row is dimmed.
    const auto colour = textColour != nullptr ? *textColour : palette::textSecondary.colour();
    g.setColour (colour.withMultipliedAlpha (isActive ? 1.0f : 0.4f));

    if (hasSubMenu)
    {
        // The arrow and then the shortcut each take their width off the right end, and jmin keeps
        // rest from going negative. From 149, the arrow leaves 135 and the shortcut 80 for the
        // text.
        const auto arrowWidth = juce::jmin (rest, 14);
        g.drawText (">", tx + rest - arrowWidth, area.getY(), arrowWidth, area.getHeight(),
                    juce::Justification::centred, false);
        rest -= arrowWidth;
    }

    if (shortcutKeyText.isNotEmpty())
    {
        const auto shortcutWidth = juce::jmin (rest, 55);
        g.drawText (shortcutKeyText, tx + rest - shortcutWidth, area.getY(), shortcutWidth, area.getHeight(),
                    juce::Justification::centredRight, true);
        rest -= shortcutWidth;
    }

    // This comes last because rest is final only now; text that does not fit ends in an ellipsis.
    g.drawText (text, tx, area.getY(), rest, area.getHeight(), juce::Justification::centredLeft, true);
}
} // namespace kelvo
