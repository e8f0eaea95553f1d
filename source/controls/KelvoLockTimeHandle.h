#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The handle on the quarter-circle arc at the upper left of the lock button that offsets the
    locked loop's time ("lockTimeOffset", -25 to +25). It sits over the lock button and claims only
    the points of its arc, and only while the lock is on; every other click reaches the button.

    A drag is one gesture; wheel steps, arrow keys, Home and a double-click reset are complete
    gestures. Its drawing is laid out on a 112-unit square, scaled to the component. */
class KelvoLockTimeHandle : public juce::Component, public juce::SettableTooltipClient
{
public:
    KelvoLockTimeHandle();
    ~KelvoLockTimeHandle() override;

    /** Binds the handle to its parameter, with the undo manager that records its gestures. */
    void attach (juce::RangedAudioParameter& parameter, juce::UndoManager* undoManager);

    /** Whether the lock is on: only then does the handle take input and light its arc. Turning it
        off ends a drag under way. */
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    float getValue() const noexcept { return value; }

    /** Called with the value the user asked for, after each drag step, wheel step, key or reset. */
    std::function<void (float newValue)> onChange;

    static constexpr float minimumOffset = -25.0f, maximumOffset = 25.0f;

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    class ValueInterface;

    juce::AffineTransform designToComponent() const;
    void setAsCompleteGesture (float newValue);
    void endDrag();
    void drawHandle (juce::Graphics&) const;

    float value = 0.0f;
    float valueAtDragStart = 0.0f;
    bool active = false;
    bool dragging = false;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    juce::Image surface; // the middle ninth of the vertical thumb material

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvoLockTimeHandle)
};
