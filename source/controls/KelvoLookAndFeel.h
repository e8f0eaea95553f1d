#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo
{
/** The editor's standard widgets: dark graphite palette, Geist typography, pill toggles and combo
    boxes, and a plain rotary knob with a value arc. */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** A font of one of the embedded typefaces; the framework's default when it could not be read. */
    static juce::Font fontOf (const juce::Typeface::Ptr& typeface, float height);

    const juce::Typeface::Ptr monoRegular;
    const juce::Typeface::Ptr monoMedium;
    const juce::Typeface::Ptr sansSemiBold;
};
} // namespace kelvo
