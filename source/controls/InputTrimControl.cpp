#include "controls/InputTrimControl.h"

#include "controls/ControlAnimation.h"
#include "controls/DrawingRoutines.h"
#include "controls/ThumbMaterial.h"
#include "processor/ParameterIds.h"
#include "theme/Palette.h"

#include <optional>

namespace vantrel
{
namespace
{
    constexpr float designWidth = 25.0f, designHeight = 84.0f;
    constexpr double minimumDb = -24.0, maximumDb = 12.0;

    // The track spans the 36 dB range over 45 units from y 63 (-24 dB) up to y 18 (+12 dB).
    constexpr float trackBottom = 63.0f, trackLength = 45.0f;
    constexpr float lineX = 11.5f;

    const juce::Colour accent{ kelvo::palette::gainBlue };
    const juce::Colour zeroMark{ 0xff979d9f };
    const juce::Colour valueColour{ 0xffc3d4dc };
    const juce::Colour trackInk{ 0xff101214 };

    float yOf (double decibels)
    {
        return trackBottom - (float) ((decibels - minimumDb) / (maximumDb - minimumDb)) * trackLength;
    }

    /** Design units to component pixels. */
    float designScaleOf (const juce::Component& c)
    {
        return juce::jmin ((float) c.getWidth() / designWidth, (float) c.getHeight() / designHeight);
    }

    bool isArrowKey (const juce::KeyPress& key)
    {
        return key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey) ||
               key.isKeyCode (juce::KeyPress::leftKey) || key.isKeyCode (juce::KeyPress::rightKey);
    }

    void drawValueLine (juce::Graphics& g, float y)
    {
        const juce::Line<float> line (lineX, yOf (0.0), lineX, y);
        g.setColour (accent.withAlpha (0.07f));
        g.drawLine (line, 3.0f);
        g.setColour (accent.withAlpha (0.32f));
        g.drawLine (line, 1.6f);
        g.setColour (accent.interpolatedWith (juce::Colours::white, 0.6f));
        g.drawLine (line, 0.55f);
    }

    void drawThumb (juce::Graphics& g, const juce::Image& thumb, float y)
    {
        const auto top = y - 6.5f;
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillRoundedRectangle ({ 7.0f, top + 1.0f, 10.0f, 13.0f }, 3.0f);

        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (1.0f);
        g.drawImage (thumb, { 6.5f, top, 10.0f, 13.0f }, juce::RectanglePlacement::stretchToFit);

        g.setColour (accent.interpolatedWith (juce::Colours::white, 0.55f));
        g.drawLine ({ 9.2f, y, 13.8f, y }, 0.65f);
    }
} // namespace

InputTrimControl::InputTrimControl (juce::AudioProcessorValueTreeState& state, juce::Font fontToUse)
    : font (std::move (fontToUse))
    , thumb (kelvo::getThumbMaterial (kelvo::ThumbOrientation::vertical))
{
    setLookAndFeel (&appearance);
    setSliderStyle (LinearVertical);
    setTextBoxStyle (NoTextBox, true, 0, 0);
    setRange (minimumDb, maximumDb, 0.1);
    setSliderSnapsToMousePosition (false);
    setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
    // Shift swaps into velocity mode at a low sensitivity: a fine adjustment.
    setVelocityModeParameters (0.15, 1, 0.0, true, juce::ModifierKeys::shiftModifier);
    setPopupMenuEnabled (false);
    setComponentID (kelvo::id::inGain);
    setName ("Input gain");
    setTitle ("Input gain");
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false); // a press takes the focus only within a focused window
    setTooltip ("Input gain before processing. Double-click resets to 0 dB; Shift-drag for fine adjustment.");

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        state, kelvo::id::inGain, *this);
}

InputTrimControl::~InputTrimControl()
{
    attachment.reset();
    setLookAndFeel (nullptr);
}

juce::String InputTrimControl::valueText (double decibels)
{
    // Rounded first, so that a value just below zero does not read "-0.0".
    const auto tenths = juce::roundToInt (decibels * 10.0);
    return (tenths > 0 ? "+" : "") + juce::String (tenths / 10.0, 1);
}

void InputTrimControl::paint (juce::Graphics& g)
{
    const auto value = getValue();
    const auto y = yOf (value);

    g.addTransform (juce::AffineTransform::scale (designScaleOf (*this)));

    kelvo::drawRecessedWell (g, { 8.5f, 14.0f, 6.0f, 53.0f });
    g.setColour (trackInk);
    g.fillRoundedRectangle ({ 9.9f, 16.0f, 3.2f, 49.0f }, 1.6f);

    if (std::abs (value) > 0.01)
        drawValueLine (g, y);

    g.setColour (zeroMark.withAlpha (0.7f));
    g.drawLine ({ 17.0f, yOf (0.0), 19.0f, yOf (0.0) }, 0.6f);

    drawThumb (g, thumb, y);

    g.setFont (font.withHeight (6.5f));
    g.setColour (zeroMark);
    g.drawText ("dB", juce::Rectangle<float> (2.0f, 2.0f, 19.0f, 8.0f), juce::Justification::centred, true);
    g.setColour (valueColour);
    g.drawText (valueText (value), juce::Rectangle<float> (2.0f, 74.0f, 19.0f, 9.0f),
                juce::Justification::centred, true);
}

void InputTrimControl::mouseDown (const juce::MouseEvent& e)
{
    kelvo::animation::takeFocusWithinWindow (*this);
    Slider::mouseDown (e);
}

void InputTrimControl::resized()
{
    Slider::resized();
    // A drag covers the range over the track's own length, so the thumb stays under the pointer.
    setMouseDragSensitivity (juce::jmax (1, juce::roundToInt (trackLength * designScaleOf (*this))));
}

bool InputTrimControl::keyPressed (const juce::KeyPress& key)
{
    // The slider steps its value on the arrow keys without a gesture, which would reach the host as
    // a change outside any gesture and merge into the previous undo step: make each step its own.
    std::optional<ScopedDragNotification> gesture;
    if (isArrowKey (key) && !key.getModifiers().isAnyModifierKeyDown())
        gesture.emplace (*this);

    return Slider::keyPressed (key);
}

juce::Slider::SliderLayout InputTrimControl::Appearance::getSliderLayout (juce::Slider& slider)
{
    const auto scale = designScaleOf (slider);
    SliderLayout layout;
    layout.sliderBounds = juce::Rectangle<float> (0.0f, 18.0f, 23.0f, trackLength)
                              .transformedBy (juce::AffineTransform::scale (scale))
                              .toNearestInt();
    return layout;
}
} // namespace vantrel
