#pragma once

#include "controls/KelvoLookAndFeel.h"
#include "controls/knobframes/KnobFrameBank.h"

#include <memory>

namespace skin
{
/** Rotary sliders as pre-rendered graphite knobs with a glowing value arc in an accent colour. */
class GraphiteKnobLookAndFeel : public kelvo::LookAndFeel
{
public:
    explicit GraphiteKnobLookAndFeel (juce::Colour accent);

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    const juce::Colour accentColour;
    const std::shared_ptr<const varevid::knob::FrameBank> frameBank;
};
} // namespace skin
