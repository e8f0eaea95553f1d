#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vantrel
{
/** The input-gain fader: a short vertical slider on "inGain" (-24 to +12 dB) with a blue value line
    from 0 dB to a small capsule thumb, and the value in decibels below it. It binds itself to the
    parameter, so a drag is one gesture and clicks, wheel and key steps and resets are one each.

    Its drawing is laid out on a design space of 25 x 84 units, scaled to the component. */
class InputTrimControl : public juce::Slider
{
public:
    InputTrimControl (juce::AudioProcessorValueTreeState& state, juce::Font font);
    ~InputTrimControl() override;

    /** The value as the fader shows it: one decimal, "+" above 0 dB. */
    static juce::String valueText (double decibels);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    /** The slider's track: 0.8 design units per 0.1 dB, +12 dB at the top. */
    class Appearance : public juce::LookAndFeel_V4
    {
    public:
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    };

private:
    Appearance appearance;
    juce::Font font;
    juce::Image thumb;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputTrimControl)
};
} // namespace vantrel
