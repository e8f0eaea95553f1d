#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelvo
{
/** A slider that tells its owner when the user, rather than the host or an attachment, changed it,
    and when the user asks for the value menu (right-click or Return).

    Bind it with a slider attachment (juce::SliderParameterAttachment or the parameter state's
    SliderAttachment): a drag is then one change gesture from mouse-down to mouse-up, and a click, a
    wheel step, a key step and a double-click reset are each one complete gesture. */
class UserSlider : public juce::Slider
{
public:
    UserSlider();

    /** Called with the new value after a mouse, wheel or key action of the user changed it. */
    std::function<void (double)> onUserChange;

    /** Called on a right-click or on Return, instead of the slider's own handling. */
    std::function<void()> onContextRequest;

    /** Binds the slider to a parameter as the editor's knobs are bound, recording undo steps in
        `undoManager`, and names the slider after the parameter for screen readers unless it has a
        title already. Keep the attachment for as long as the slider is bound. */
    std::unique_ptr<juce::SliderParameterAttachment> attachTo (juce::RangedAudioParameter& parameter,
                                                               juce::UndoManager* undoManager);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    /** Runs one of the slider's own handlers and reports a change of value it made. */
    template <typename Handler>
    auto reportingUserChange (Handler&& handler);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserSlider)
};
} // namespace kelvo
