/*
 * Configures a small horizontal slider whose zero sits mid-track, and draws its value above and a
 * label below. The slider owns its look-and-feel and hands it to JUCE, which calls back into it
 * for layout and painting. Both callbacks branch on the same compact flag, because the fixed text
 * rows fit the bounds that the compact layout returns. The activity level affects only the label's
 * colour in that layout.
 */
#include "controls/EnvelopeSlider.h"

#include "controls/ControlAnimation.h"
#include "controls/DrawingRoutines.h"
#include "controls/ThumbMaterial.h"

namespace kelvo
{
namespace
{
    const juce::Colour muted{ 0xff8b9296 };
    const juce::Colour lit{ 0xffefb15a };
    const juce::Colour label{ 0xff979d9f };

    // The signs sit in the 12-pixel margins beside the track. The rows are fixed, with the value
    // at 0 to 11 and the label at 26 to 36, so a component less than 36 pixels high cuts the label
    // off.
    void drawTexts (juce::Graphics& g, const juce::Font& font, float activity, const juce::Slider& slider,
                    int x, int y, int width)
    {
        g.setFont (font.withHeight (10.0f).withExtraKerningFactor (0.035f));
        g.setColour (label.interpolatedWith (lit, juce::jlimit (0.0f, 1.0f, activity)));
        g.drawText ("ENV", juce::Rectangle<int> (x, 26, width, 10), juce::Justification::centred, false);

        g.setFont (font.withHeight (10.0f));
        g.setColour (muted);
        g.drawText ("-", juce::Rectangle<int> (1, y - 1, 5, 11), juce::Justification::centred, false);
        g.drawText ("+", juce::Rectangle<int> (x + width + 4, y - 1, 7, 11), juce::Justification::centred,
                    false);

        g.setFont (font.withHeight (8.5f));
        g.drawText (EnvelopeSlider::Appearance::valueText (slider.getValue()),
                    juce::Rectangle<int> (x, 0, width, 11), juce::Justification::centred, true);
    }
} // namespace

EnvelopeSlider::Appearance::Appearance (juce::Font fontToUse)
    : font (std::move (fontToUse))
    , thumb (getThumbMaterial (ThumbOrientation::horizontal))
{
}

juce::String EnvelopeSlider::Appearance::valueText (double amount)
{
    // The sign comes from the rounded count: 0.004 gives "0", 0.25 gives 25 and so "+0.25", and
    // -1.5 gives "-1.50", its minus coming from the number itself.
    const auto hundredths = juce::roundToInt (amount * 100.0);
    if (std::abs (amount) < 0.005 || hundredths == 0)
        return "0";
    return (hundredths > 0 ? "+" : "") + juce::String (hundredths / 100.0, 2);
}

void EnvelopeSlider::Appearance::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                   float sliderPos, float minSliderPos, float maxSliderPos,
                                                   juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (!compact)
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                          style, slider);
        return;
    }

    drawTexts (g, font, activity, slider, x, y, width);

    const auto cy = (float) y + (float) height * 0.5f - 1.6f;
    drawRecessedWell (g, { (float) x, cy, (float) width, 3.2f });
    const auto middle = (float) x + (float) width * 0.5f;
    g.setColour (muted.withAlpha (0.5f));
    g.drawLine ({ middle, cy - 1.0f, middle, cy + 4.2f });

    // 1.15 is half the difference between the 5.5 thumb and the 3.2 well, so both share one centre
    // line.
    const auto ty = cy - 1.15f;
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle ({ sliderPos - 5.4f, ty - 0.1f, 11.4f, 6.9f }, 3.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // Without this the thumb would be drawn at the shadow's 0.6 alpha.
    g.setOpacity (1.0f);
    g.drawImage (thumb, { sliderPos - 5.0f, ty, 10.0f, 5.5f }, juce::RectanglePlacement::stretchToFit);
}

juce::Slider::SliderLayout EnvelopeSlider::Appearance::getSliderLayout (juce::Slider& slider)
{
    if (!compact)
        return LookAndFeel_V4::getSliderLayout (slider);

    juce::Slider::SliderLayout layout;
    // A 100-pixel slider gets a track from 12 to 88; below 24 pixels the width stops at zero.
    layout.sliderBounds = { 12, 12, juce::jmax (slider.getWidth() - 24, 0), 9 };
    return layout;
}

EnvelopeSlider::EnvelopeSlider (juce::Font font)
    : appearance (std::move (font))
{
    setLookAndFeel (&appearance);
    setSliderStyle (LinearHorizontal);
    setTextBoxStyle (NoTextBox, true, 0, 0);
    setRange (-4.0, 4.0, 0.01);
    setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false); // a press takes the focus only within a focused window
    setTitle ("Filter envelope");
    setTooltip ("Filter envelope: INT/EXT source and ATT/REL shape the movement. Negative lowers cutoff, "
                "positive raises it. Double-click resets to zero.");
}

EnvelopeSlider::~EnvelopeSlider()
{
    // The appearance member is destroyed before the base slider, which must not still point to it.
    setLookAndFeel (nullptr);
}

void EnvelopeSlider::mouseDown (const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        animation::takeFocusWithinWindow (*this);
    UserSlider::mouseDown (e);
}

void EnvelopeSlider::setCompact (bool shouldBeCompact)
{
    appearance.compact = shouldBeCompact;
    // Makes the slider fetch its layout again, so the flag has to be set first.
    resized();
    repaint();
}

void EnvelopeSlider::setActivity (float activity)
{
    if (appearance.activity == activity)
        return;

    appearance.activity = activity;
    repaint();
}
} // namespace kelvo
