#include "controls/UserSlider.h"

#include <optional>

namespace kelvo
{
namespace
{
    bool isArrowKey (const juce::KeyPress& key)
    {
        const auto code = key.getKeyCode();
        return code == juce::KeyPress::upKey || code == juce::KeyPress::downKey ||
               code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey;
    }
} // namespace

UserSlider::UserSlider()
{
    // The slider's own popup menu would compete with the value menu the owner opens.
    setPopupMenuEnabled (false);

    // Return opens the value menu and the arrows step the value, so the slider takes the keyboard
    // focus; keys it does not use go back to the host.
    setWantsKeyboardFocus (true);
}

std::unique_ptr<juce::SliderParameterAttachment> UserSlider::attachTo (juce::RangedAudioParameter& parameter,
                                                                       juce::UndoManager* undoManager)
{
    if (getTitle().isEmpty())
        setTitle (parameter.getName (64));

    return std::make_unique<juce::SliderParameterAttachment> (parameter, *this, undoManager);
}

template <typename Handler>
auto UserSlider::reportingUserChange (Handler&& handler)
{
    const auto before = getValue();

    struct Report
    {
        UserSlider& slider;
        double before;

        ~Report()
        {
            const auto after = slider.getValue();
            if (after != before && slider.onUserChange != nullptr)
                slider.onUserChange (after);
        }
    } const report{ *this, before };

    return handler();
}

void UserSlider::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() && onContextRequest != nullptr && isEnabled())
    {
        onContextRequest();
        return;
    }

    reportingUserChange ([&] { Slider::mouseDown (e); });
}

void UserSlider::mouseDrag (const juce::MouseEvent& e)
{
    reportingUserChange ([&] { Slider::mouseDrag (e); });
}

void UserSlider::mouseUp (const juce::MouseEvent& e)
{
    reportingUserChange ([&] { Slider::mouseUp (e); });
}

void UserSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    reportingUserChange ([&] { Slider::mouseDoubleClick (e); });
}

void UserSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    reportingUserChange ([&] { Slider::mouseWheelMove (e, wheel); });
}

bool UserSlider::keyPressed (const juce::KeyPress& key)
{
    if (!isEnabled())
        return false;

    if (key == juce::KeyPress::returnKey && onContextRequest != nullptr)
    {
        onContextRequest();
        return true;
    }

    // The slider steps its value on the arrow keys without telling its listeners of a gesture, so an
    // attachment would hand the host a change outside any gesture and merge it into the last undo
    // step. Each step is made a complete gesture of its own.
    std::optional<ScopedDragNotification> gesture;
    if (isArrowKey (key) && !key.getModifiers().isAnyModifierKeyDown())
        gesture.emplace (*this);

    return reportingUserChange ([&] { return Slider::keyPressed (key); });
}
} // namespace kelvo
