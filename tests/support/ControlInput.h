#pragma once

// Synthesised user input for controls on a component tree that is never put on a display, and what a
// host sees of it: the change gestures and values of a parameter, and the undo steps recorded.
//
//   ControlRig rig;                                     // a real processor and its parameter state
//   kelvo::UserSlider knob;
//   auto attachment = rig.attach (knob, kelvo::id::mix);
//   GestureRecorder mix (rig.parameter (kelvo::id::mix));
//   ControlInput input (knob);
//   input.drag ({ 20, 20 }, { 40, 0 });
//   rig.settle();
//   EXPECT_EQ (mix.pairs(), 1);  EXPECT_EQ (rig.undoSteps(), 1);

#include "processor/DelayProcessor.h"
#include "support/GestureRecorder.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace kelvo::test
{
/** Sends mouse, wheel and key events to a component as JUCE's event dispatch would: mouse-down picks the
    deepest component under the point (honouring hitTest and setInterceptsMouseClicks) when routing is
    on, and the drags and mouse-up of that press go to the same component. Positions are in the root's
    coordinates. Each event gets a later time stamp than the last, so that components that filter
    duplicate events (the slider's wheel) see distinct ones. While a button is held,
    juce::ModifierKeys::currentModifiers says so, as it does for a real mouse. */
class ControlInput
{
public:
    enum class Routing
    {
        toRoot,          // every event goes to the root component itself
        toDeepestAtPoint // mouse-down goes to the deepest component that accepts a click there
    };

    explicit ControlInput (juce::Component& rootToUse, Routing routingToUse = Routing::toRoot)
        : root (rootToUse)
        , routing (routingToUse)
    {
    }

    ~ControlInput() { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }

    static juce::ModifierKeys left() { return juce::ModifierKeys::leftButtonModifier; }
    static juce::ModifierKeys right() { return juce::ModifierKeys::rightButtonModifier; }
    static juce::ModifierKeys leftWith (int modifierFlags)
    {
        return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | modifierFlags);
    }

    //==============================================================================
    /** Presses a button at `p`. Returns the component that took the press (nullptr when none did). */
    juce::Component* down (juce::Point<float> p, juce::ModifierKeys buttons = left(), int clicks = 1)
    {
        pressed = routing == Routing::toRoot ? &root : deepestAt (p);
        pressButtons = buttons;
        pressPosition = p;
        lastPosition = p;
        pressTime = nextTime();
        numClicks = clicks;
        dragged = false;
        juce::ModifierKeys::currentModifiers = buttons;

        if (auto* target = pressed.getComponent())
            target->mouseDown (event (*target, p, buttons, pressTime));

        return pressed.getComponent();
    }

    /** Moves the held button to `p`; modifier keys (Shift and the like) may change during a drag. */
    void dragTo (juce::Point<float> p, int modifierFlags = -1)
    {
        lastPosition = p;
        dragged = dragged || p.getDistanceFrom (pressPosition) > 2.0f;
        const auto mods = modifierFlags < 0 ? pressButtons
                                            : juce::ModifierKeys (pressButtons.getRawFlags() &
                                                                  juce::ModifierKeys::allMouseButtonModifiers)
                                                  .withFlags (modifierFlags);
        juce::ModifierKeys::currentModifiers = mods;

        if (auto* target = pressed.getComponent())
            target->mouseDrag (event (*target, p, mods, nextTime()));
    }

    /** Releases the button where it last was. The event's modifiers still name the released button, as
        JUCE's own mouse-up events do. */
    void up()
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();

        if (auto* target = pressed.getComponent())
            target->mouseUp (event (*target, lastPosition, pressButtons, nextTime()));
    }

    //==============================================================================
    /** A press and release in place. */
    juce::Component* click (juce::Point<float> p, juce::ModifierKeys buttons = left())
    {
        auto* target = down (p, buttons);
        up();
        return target;
    }

    /** A press at `from`, `steps` moves in equal parts to `to`, and a release there. */
    void drag (juce::Point<float> from, juce::Point<float> to, int steps = 8, int modifierFlags = -1)
    {
        down (from, modifierFlags < 0 ? left() : leftWith (modifierFlags));
        for (int i = 1; i <= steps; ++i)
            dragTo (from + (to - from) * ((float) i / (float) steps), modifierFlags);
        up();
    }

    /** What a double-click delivers: press, release, press (two clicks), release, then the
        double-click to the component that took the second press. */
    void doubleClick (juce::Point<float> p, juce::ModifierKeys buttons = left())
    {
        click (p, buttons);
        down (p, buttons, 2);
        up();

        if (auto* target = pressed.getComponent())
            target->mouseDoubleClick (event (*target, p, buttons, nextTime()));
    }

    /** One wheel event at `p`; deltas as JUCE reports them (positive deltaY is away from the user). */
    void wheel (juce::Point<float> p, float deltaY, float deltaX = 0.0f, bool reversed = false)
    {
        juce::MouseWheelDetails details;
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isReversed = reversed;
        details.isSmooth = false;
        details.isInertial = false;

        auto* target = routing == Routing::toRoot ? &root : deepestAt (p);
        if (target != nullptr)
            target->mouseWheelMove (event (*target, p, {}, nextTime()), details);
    }

    /** The mouse entering, moving over and leaving, for hover states. */
    void hover (juce::Point<float> p)
    {
        auto* target = routing == Routing::toRoot ? &root : deepestAt (p);
        if (target == nullptr)
            return;

        const auto e = event (*target, p, {}, nextTime());
        if (hovered.getComponent() != target)
        {
            leave();
            hovered = target;
            target->mouseEnter (e);
        }
        target->mouseMove (e);
    }

    void leave()
    {
        if (auto* target = hovered.getComponent())
            target->mouseExit (event (*target, lastPosition, {}, nextTime()));
        hovered = nullptr;
    }

    /** A key press sent to the root, as it would reach the component that has the keyboard focus. */
    bool key (const juce::KeyPress& k) { return root.keyPressed (k); }
    bool key (int keyCode, int modifierFlags = 0) { return key (juce::KeyPress (keyCode, modifierFlags, 0)); }

    juce::Component* lastPressed() const { return pressed.getComponent(); }

private:
    juce::Component* deepestAt (juce::Point<float> p) { return root.getComponentAt (p); }

    juce::MouseEvent event (juce::Component& target, juce::Point<float> rootPosition, juce::ModifierKeys mods,
                            juce::Time time) const
    {
        const auto local = target.getLocalPoint (&root, rootPosition);
        const auto downLocal = target.getLocalPoint (&root, pressPosition);
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 local,
                 mods,
                 juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY,
                 &target,
                 &target,
                 time,
                 downLocal,
                 pressTime,
                 numClicks,
                 dragged };
    }

    juce::Time nextTime()
    {
        clock += 40; // far enough apart for every event to count, close enough for a double-click
        return juce::Time (clock);
    }

    juce::Component& root;
    Routing routing;
    juce::Component::SafePointer<juce::Component> pressed, hovered;
    juce::ModifierKeys pressButtons;
    juce::Point<float> pressPosition, lastPosition;
    juce::Time pressTime;
    int numClicks = 1;
    bool dragged = false;
    juce::int64 clock = juce::Time::currentTimeMillis();
};

//==============================================================================
/** A real processor with its parameter state and undo manager, for controls bound as the editor binds
    them. The parameter state writes parameter values into its tree (which is what records undo steps)
    on a timer; settle() does that at once, as the timer would between two user actions. */
struct ControlRig
{
    ControlRig() { settleAndForgetUndo(); }

    juce::RangedAudioParameter& parameter (const char* parameterId) const
    {
        auto* p = processor->presetState.getParameter (parameterId);
        jassert (p != nullptr);
        return *p;
    }

    float plain (const char* parameterId) const
    {
        const auto& p = parameter (parameterId);
        return p.convertFrom0to1 (p.getValue());
    }

    /** Sets a parameter as the host would (no gesture, no undo step of the editor's). */
    void setFromHost (const char* parameterId, float plainValue)
    {
        auto& p = parameter (parameterId);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    /** Writes pending parameter values into the state's tree, recording their undo steps. */
    void settle() const { processor->presetState.copyState(); }

    void settleAndForgetUndo() const
    {
        settle();
        processor->undoManager.clearUndoHistory();
    }

    /** Undo steps (transactions) that hold at least one change. */
    int undoSteps() const
    {
        settle();
        return processor->undoManager.getUndoDescriptions().size();
    }

    bool undo() const
    {
        settle();
        return processor->undoManager.undo();
    }

    std::unique_ptr<juce::SliderParameterAttachment> attach (juce::Slider& slider,
                                                             const char* parameterId) const
    {
        return std::make_unique<juce::SliderParameterAttachment> (parameter (parameterId), slider,
                                                                  &undoManager());
    }

    std::unique_ptr<juce::ButtonParameterAttachment> attach (juce::Button& button,
                                                             const char* parameterId) const
    {
        return std::make_unique<juce::ButtonParameterAttachment> (parameter (parameterId), button,
                                                                  &undoManager());
    }

    juce::UndoManager& undoManager() const { return processor->undoManager; }
    kelvo::PresetState& state() const { return processor->presetState; }

    std::unique_ptr<DelayProcessor> processor = std::make_unique<DelayProcessor>();
};

/** How many components of a tree (the root included) are timers that are running. */
inline int runningTimers (juce::Component& root)
{
    int running = 0;
    if (auto* timer = dynamic_cast<juce::Timer*> (&root); timer != nullptr && timer->isTimerRunning())
        ++running;

    for (auto* child : root.getChildren())
        running += runningTimers (*child);

    return running;
}
} // namespace kelvo::test
