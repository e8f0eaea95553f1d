#pragma once

#include "controls/ControlAnimation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kelvo
{
/** A toggle button with a caption under a round LED (mute source, ping-pong, jitter). It draws in
    a design space 69 units wide scaled to its width; only the LED and the caption take clicks.
    The LED's level follows the toggle state with a 30 ms glow. */
class LedToggle : public juce::ToggleButton, public juce::Timer
{
public:
    explicit LedToggle (const juce::String& text);
    ~LedToggle() override;

    static constexpr float designWidth = 69.0f;
    static constexpr juce::Point<float> ledCentre{ 34.8f, 13.6f };

    void setLabelFont (const juce::Font&);

    /** Body and caption artwork, both owned from now on. */
    void setArtwork (std::unique_ptr<juce::Drawable> body, std::unique_ptr<juce::Drawable> label);

    /** When set, draws the LED instead of the body artwork and the built-in glow: (graphics, LED
        centre in design units, level 0...1). */
    std::function<void (juce::Graphics&, juce::Point<float>, float)> drawLed;

    float getLevel() const noexcept { return glow.level(); }
    bool isAnimating() const noexcept { return isTimerRunning(); }

    /** One 60 Hz animation step. */
    void timerCallback() override;

    bool hitTest (int x, int y) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;
    void buttonStateChanged() override;

private:
    float designScale() const noexcept;
    void paintCaption (juce::Graphics&) const;
    void paintBuiltInLed (juce::Graphics&) const;

    juce::Font labelFont{ 10.0f };
    std::unique_ptr<juce::Drawable> bodyArtwork, labelArtwork;
    animation::Glow glow{ 30.0 };
    bool hasBeenPainted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LedToggle)
};
} // namespace kelvo
