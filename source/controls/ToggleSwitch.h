#pragma once

#include "controls/ImageLevels.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace kelvo
{
/** A horizontal two-position slide switch with a caption on either side, bound to a boolean
    parameter. A click picks the side it lands on (a drag picks nothing); arrows choose a side and
    space or Return flip it. The thumb eases across; the chosen caption lights at once. */
class ToggleSwitch : public juce::Component, public juce::Timer
{
public:
    /** `leftMeansOn`: whether the left caption stands for the parameter's on state. */
    ToggleSwitch (juce::RangedAudioParameter& parameter, const juce::String& leftLabel,
                  const juce::String& rightLabel, std::unique_ptr<juce::Drawable> trackArtwork,
                  std::unique_ptr<juce::Drawable> thumbArtwork, juce::UndoManager* undoManager,
                  bool leftMeansOn);
    ~ToggleSwitch() override;

    void setLabelFont (const juce::Font&);

    bool isLeftSelected() const noexcept { return leftSelected; }
    /** 1 with the thumb at the left, 0 at the right. */
    float getAnimationPosition() const noexcept { return position; }
    bool isAnimating() const noexcept { return isTimerRunning(); }

    /** One 60 Hz animation step. */
    void timerCallback() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void parameterChanged (float plainValue);
    void choose (bool left);
    void paintLabels (juce::Graphics&, juce::Rectangle<float> track) const;

    juce::Font labelFont{ 10.0f };
    const juce::Colour onColour{ 0xffefb15a }, offColour{ 0xff555b60 };
    const juce::String leftLabel, rightLabel;
    std::unique_ptr<juce::Drawable> trackArtwork, thumbArtwork;
    const ImageLevels& thumbImage;
    const bool leftMeansOn;
    bool leftSelected = false;
    float position = 0.0f;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool hasBeenPainted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleSwitch)
};
} // namespace kelvo
