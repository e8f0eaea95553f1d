#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// What screen readers learn of the switches that are plain components: the choice they show, and
// for the power chip whether it is on, with a press action that does what a click does.
namespace kelvo::accessibility
{
/** The caption of the chosen position, read-only: the keys and the press action change it. */
class ChoiceText final : public juce::AccessibilityTextValueInterface
{
public:
    explicit ChoiceText (std::function<juce::String()> currentChoice)
        : choice (std::move (currentChoice))
    {
    }

    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return choice(); }
    void setValueAsString (const juce::String&) override {}

private:
    std::function<juce::String()> choice;
};

/** A control with a press action and, when `checked` is given, a checkable on/off state. */
class SwitchHandler final : public juce::AccessibilityHandler
{
public:
    SwitchHandler (juce::Component& c, juce::AccessibilityRole controlRole, std::function<void()> press,
                   std::function<juce::String()> choice, std::function<bool()> isChecked = {})
        : juce::AccessibilityHandler (
              c, controlRole,
              juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                      std::move (press)),
              choice ? Interfaces (std::make_unique<ChoiceText> (std::move (choice))) : Interfaces())
        , checked (std::move (isChecked))
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        const auto state = juce::AccessibilityHandler::getCurrentState();
        if (!checked)
            return state;

        return checked() ? state.withCheckable().withChecked() : state.withCheckable();
    }

private:
    std::function<bool()> checked;
};

/** Tells screen readers that a control's value changed. */
inline void announceValueChange (juce::Component& c)
{
    if (auto* handler = c.getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}
} // namespace kelvo::accessibility
