#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo
{
// The preset selector. Its menu ticks only the selected item, and choosing an item always runs the
// change action, also when that item is already selected: re-choosing the loaded preset reloads it.
class PresetCombo : public juce::ComboBox
{
public:
    static constexpr int initItemId = 1;
    static constexpr int firstPresetItemId = 10;
    static constexpr int minimumMenuWidth = 160;

    PresetCombo();
    ~PresetCombo() override;

    void showPopup() override;

    // The menu showPopup shows: a copy of the item menu, ticked at the selected item.
    juce::PopupMenu createMenu();

    // What a closed menu does with its result (0 when it was dismissed).
    void handleMenuResult (int result);

    bool isMenuShowing() const noexcept { return popupShowing; }

private:
    bool popupShowing = false;
};
} // namespace kelvo
