#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "controls/StaticLayerCache.h"

#include <array>
#include <functional>
#include <memory>

namespace kelvo
{
/** The delay-time knob. It is bound to three parameters: the free time in milliseconds, the tempo
    division and the sync switch that says which of the two is in force. It shows and edits the
    millisecond parameter while sync is off and the division parameter while sync is on, following the
    sync parameter at once (the knob never changes sync itself). A drag keeps the parameter it started
    on until mouse-up, even if sync flips meanwhile.

    Every change goes through parameter attachments with the given undo manager: a drag is one change
    gesture from mouse-down to mouse-up; a wheel step, a key step and a double-click reset are each one
    complete gesture. A disabled knob takes no input and is drawn faded.

    The knob turns 270 degrees; 200 pixels of drag (800 with Shift), right or up, cover the range. */
class DualModeKnob : public juce::Component
{
public:
    using BodyPainter = std::function<void (juce::Graphics&, juce::Rectangle<float> knobArea,
                                            const juce::Drawable* plate, float angle)>;
    using SyncDotPainter = std::function<void (juce::Graphics&, juce::Point<float> centre, float radius)>;

    DualModeKnob (juce::RangedAudioParameter& millisecondParameter,
                  juce::RangedAudioParameter& divisionParameter, juce::RangedAudioParameter& syncParameter,
                  std::unique_ptr<juce::Drawable> plate, std::unique_ptr<juce::Drawable> dot,
                  juce::UndoManager* undoManager);
    ~DualModeKnob() override;

    /** Right-click or Return, with the parameter the knob edits now. */
    std::function<void (juce::RangedAudioParameter&)> onContextRequest;

    /** The value text of the fallback drawing; the parameter's own text when not set. */
    std::function<juce::String (const juce::RangedAudioParameter&, float plainValue)> valueTextFormatter;

    /** After a user action changed the active parameter. */
    std::function<void()> onValueChange;

    /** Draws what never changes with the value (the scale around the knob), under the body. It is kept
        as an image at the physical scale it is painted at, so set it before the knob is first painted. */
    std::function<void (juce::Graphics&, juce::Rectangle<float> knobArea)> drawStaticLayer;

    /** Draws the knob; without it the knob draws a plain body of its own. */
    BodyPainter drawBody;

    /** Draws the lit division dot in sync mode; without it the knob draws a plain LED dot. */
    SyncDotPainter drawSyncDot;

    // Used only by the fallback drawing and the value text.
    juce::Font valueFont;
    juce::Colour accentColour{ 0xffe9a13b };
    juce::Colour textColour{ 0xffe8eaec };
    bool showValueText = true;

    /** The 11 dot centres of the division scale, as fractions of the knob square, clockwise from lower
        left through the top to lower right, 27 degrees apart. */
    static const std::array<juce::Point<float>, 11> divisionDotPositions;

    static constexpr float startAngle = -2.355499f;
    static constexpr float sweepAngle = 4.710998f;

    /** Whether the display shows the division (the sync parameter is on). */
    bool isSyncMode() const noexcept { return syncMode; }

    /** The parameter that a wheel step, key step or double-click would change now. */
    juce::RangedAudioParameter& getActiveParameter() const noexcept;

    /** Where the displayed value sits in its range, 0...1. */
    float getDisplayedPosition() const noexcept { return positionIn (syncMode); }

    /** The cached image of the static layer (for tests and tools). */
    StaticLayerCache& getStaticLayer() noexcept { return staticLayer; }

    /** The knob square: the largest square centred in the bounds. */
    juce::Rectangle<float> getKnobArea() const noexcept;

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    struct Binding
    {
        juce::RangedAudioParameter& parameter;
        juce::ParameterAttachment attachment;
    };

    struct Drag
    {
        bool active = false;
        bool sync = false; // the mode latched at mouse-down
        float startNorm = 0.0f;
        juce::Point<float> start;
    };

    bool activeMode() const noexcept { return drag.active ? drag.sync : syncMode; }
    Binding& bindingFor (bool sync) noexcept { return sync ? division : milliseconds; }
    const Binding& bindingFor (bool sync) const noexcept { return sync ? division : milliseconds; }
    float positionIn (bool sync) const noexcept;
    void setNormalised (float position);
    void endDrag();
    void enablementChanged() override;
    void paintKnob (juce::Graphics&);
    void paintFallback (juce::Graphics&, juce::Rectangle<float> square, float angle) const;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::unique_ptr<juce::Drawable> plateDrawable, dotDrawable;
    StaticLayerCache staticLayer{ *this, [this] (juce::Graphics& g, juce::Rectangle<float> area)
                                  {
                                      if (drawStaticLayer != nullptr)
                                          drawStaticLayer (g, area);
                                  } };
    bool syncMode = false;
    float msValue = 0.0f, divValue = 0.0f;
    Drag drag;

    // Declared last: their initial updates write the values above.
    Binding milliseconds, division;
    juce::ParameterAttachment syncAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DualModeKnob)
};
} // namespace kelvo
