/*
 * Declares a look for combo boxes and their menus that overrides the JUCE hooks for measuring,
 * placing and painting them. The public fields are read at paint time, so a new value shows only
 * after the next repaint.
 */
#pragma once

#include "controls/KelvoLookAndFeel.h"

#include <array>

namespace kelvo
{
/** The preset selector: a bar with a chevron chip on the left and a dark text field, and its
    pop-up menu of tall, tinted items. */
class BarComboLookAndFeel : public LookAndFeel
{
public:
    BarComboLookAndFeel() = default;

    juce::Colour tickColour{ 0xffe8b35e };
    // The first fill is for the highlighted row, the second for a ticked row that is not
    // highlighted.
    std::array<juce::Colour, 2> itemFills{ juce::Colour (0xff39362f), juce::Colour (0xff292a27) };
    // When false, the chip's left corners are square and drawSegmentFace adds a faint light line
    // along that edge.
    bool roundLeftChip = true;

    // positionComboBoxText and the chevron use fixed positions chosen for this width, so change
    // them together.
    static constexpr int chipWidth = 38;
    // Used for both the menu's standard height and each measured item; separators are 8 high
    // instead.
    static constexpr int itemHeight = 23;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;
};
} // namespace kelvo
