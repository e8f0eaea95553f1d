/*
 * Shows a combo box's items in a popup menu of its own and reports the choice itself. showPopup
 * first gets JUCE to mark the popup as active, then opens the menu asynchronously; the result
 * comes back through handleMenuResult. popupShowing is set between the two, so a second call
 * cannot stack another menu.
 */
#include "editor/PresetCombo.h"

namespace kelvo
{
PresetCombo::PresetCombo()
    : juce::ComboBox ("preset")
{
}

PresetCombo::~PresetCombo() = default;

juce::PopupMenu PresetCombo::createMenu()
{
    juce::PopupMenu menu;
    const auto selectedId = getSelectedId();

    if (const auto* items = getRootMenu())
        for (juce::PopupMenu::MenuItemIterator iterator (*items); iterator.next();)
        {
            auto item = iterator.getItem();
            // Separators have ID 0, and getSelectedId also gives 0 when nothing is selected;
            // without the first test they would be ticked.
            item.isTicked = item.itemID != 0 && item.itemID == selectedId;
            menu.addItem (std::move (item));
        }

    menu.setLookAndFeel (&getLookAndFeel());
    return menu;
}

void PresetCombo::showPopup()
{
    if (!isEnabled() || popupShowing)
        return;

    // JUCE keeps the menu-active flag private: a Return press sets it and calls back here.
    if (!isPopupActive())
    {
        juce::ComboBox::keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        return;
    }

    popupShowing = true;

    const auto options =
        juce::PopupMenu::Options()
            .withTargetComponent (this)
            .withMinimumWidth (juce::jmax (getWidth(), minimumMenuWidth))
            .withInitiallySelectedItem (getSelectedId())
            .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards)
            .withMaximumNumColumns (1);

    createMenu().showMenuAsync (options,
                                [safeThis = SafePointer<PresetCombo> (this)] (int result)
                                {
                                    if (safeThis != nullptr)
                                        safeThis->handleMenuResult (result);
                                });
}

void PresetCombo::handleMenuResult (int result)
{
    popupShowing = false;
    hidePopup();

    if (result == 0)
        return;

    // Silent, because onChange is called by hand below: choosing 10 while 10 is selected changes
    // nothing here but still runs it once.
    setSelectedId (result, juce::dontSendNotification);

    if (onChange != nullptr)
        onChange();
}
} // namespace kelvo
