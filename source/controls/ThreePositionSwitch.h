#pragma once

#include "controls/ImageLevels.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace kelvo
{
/** A vertical selector with three labelled positions (the filter mode), bound to a choice parameter.
    Click or drag along it to pick the nearest position; arrows, Home and End step through them.
    The thumb eases to a new position; the caption of the chosen position lights at once. */
class ThreePositionSwitch : public juce::Component, public juce::Timer
{
public:
    using Labels = std::array<juce::String, 3>;
    using Values = std::array<int, 3>;

    /** Positions top to bottom stand for `values` of `parameter`. */
    static std::unique_ptr<ThreePositionSwitch> create (juce::RangedAudioParameter& parameter,
                                                        const juce::Font& font, const Labels& labels,
                                                        const Values& values, juce::UndoManager* undoManager);
    ~ThreePositionSwitch() override;

    /** Thumb centre of position i, in component pixels. */
    static constexpr float positionY (int index) noexcept { return 13.6f + 18.4f * (float) index; }

    void setLabelFont (const juce::Font&);

    int getTargetIndex() const noexcept { return targetIndex; }
    float getDisplayedPosition() const noexcept { return displayedPosition; }
    bool isAnimating() const noexcept { return isTimerRunning(); }

    /** One 60 Hz animation step. */
    void timerCallback() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void enablementChanged() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    ThreePositionSwitch (juce::RangedAudioParameter&, const juce::Font&, const Labels&, const Values&,
                         juce::UndoManager*);

    void parameterChanged (float plainValue);
    static int indexAt (float y) noexcept;
    void select (int index);
    void endDrag();
    void paintThumb (juce::Graphics&) const;
    void paintLabels (juce::Graphics&) const;

    juce::Font labelFont;
    Labels labels;
    Values values;
    const ImageLevels& thumbImage;
    int targetIndex = 0;
    float displayedPosition = 0.0f;
    bool dragging = false;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool hasBeenPainted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThreePositionSwitch)
};
} // namespace kelvo
