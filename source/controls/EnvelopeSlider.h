#pragma once

#include "controls/UserSlider.h"

namespace kelvo
{
/** The filter-envelope amount (-4 to +4): a short horizontal bipolar slider with a centre tick, the
    value above it and an "ENV" label below that lights up amber while the envelope moves the
    filter. The editor binds it with a slider attachment, keeps its activity up to date and
    switches on its compact layout, the only one the editor shows. */
class EnvelopeSlider : public UserSlider
{
public:
    explicit EnvelopeSlider (juce::Font font);
    ~EnvelopeSlider() override;

    class Appearance : public juce::LookAndFeel_V4
    {
    public:
        explicit Appearance (juce::Font fontToUse);

        /** The value as the slider shows it: "0" near zero, else two decimals with "+" above zero. */
        static juce::String valueText (double amount);

        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                               juce::Slider&) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

        juce::Font font;
        float activity = 0.0f; // 0...1: how strongly the envelope is moving the cutoff now
        bool compact = false;
        juce::Image thumb;
    };

    /** Switches the compact layout on or off, and lays the slider out again. */
    void setCompact (bool shouldBeCompact);

    /** Tints the label towards amber by `activity` (0...1); repaints only when it changes. */
    void setActivity (float activity);

    void mouseDown (const juce::MouseEvent&) override;

    Appearance appearance;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeSlider)
};
} // namespace kelvo
