#pragma once

// Plain stand-ins for the editor's custom controls and displays while those classes are being
// built. Each has the member names and callbacks the content binds, so that replacing one with
// the finished class changes only its type.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace standin
{
// A slider that reports the user's own changes and context requests (right-click, Return).
class UserSlider : public juce::Slider
{
public:
    std::function<void (double)> onUserChange;
    std::function<void()> onContextRequest;

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (e.mods.isPopupMenu() && onContextRequest != nullptr)
        {
            onContextRequest();
            return;
        }

        reportChange ([&] { juce::Slider::mouseDown (e); });
    }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        reportChange ([&] { juce::Slider::mouseDrag (e); });
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        reportChange ([&] { juce::Slider::mouseUp (e); });
    }

    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        reportChange ([&] { juce::Slider::mouseDoubleClick (e); });
    }

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        reportChange ([&] { juce::Slider::mouseWheelMove (e, wheel); });
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        if (key == juce::KeyPress::returnKey && onContextRequest != nullptr)
        {
            onContextRequest();
            return true;
        }

        bool handled = false;
        reportChange ([&] { handled = juce::Slider::keyPressed (key); });
        return handled;
    }

private:
    template <typename Handler>
    void reportChange (Handler&& handler)
    {
        const auto before = getValue();
        handler();

        if (getValue() != before && onUserChange != nullptr)
            onUserChange (getValue());
    }
};

// The envelope slider's place: its activity lights its label.
class EnvelopeSlider : public UserSlider
{
public:
    float activity = 0.0f;
};

// The lock-time handle's place: active while the lock is on.
class LockTimeHandle : public juce::Component, public juce::SettableTooltipClient
{
public:
    bool active = false;
    std::function<void (float)> onChange;

    bool hitTest (int, int) override { return false; }
};

// A display's place: a dark screen with the readout text along its bottom edge.
class Screen : public juce::Component
{
public:
    void setReadout (const juce::String& text)
    {
        if (text == readout)
            return;

        readout = text;
        repaint (getLocalBounds().removeFromBottom (16));
    }

    const juce::String& getReadout() const noexcept { return readout; }

    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colour (0xff0a0b0c));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);
        g.setColour (juce::Colour (0xff2a2d30));
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 3.0f, 1.0f);
        g.setColour (juce::Colour (0xffe9a13b));
        g.setFont (11.0f);
        g.drawText (readout, getLocalBounds().removeFromBottom (16).reduced (6, 0),
                    juce::Justification::centredRight, true);
    }

private:
    juce::String readout;
};

// A control's place that draws a dim outline and its name.
class Placeholder : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colour (0xff2a2d30));
        g.drawRect (getLocalBounds());
    }
};
} // namespace standin
