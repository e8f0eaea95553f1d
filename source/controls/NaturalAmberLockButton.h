#pragma once

#include "controls/ControlAnimation.h"
#include "controls/ImageLevels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace skin
{
/** The round amber "LOCK" button: a photographed orb that lies grey and unlit while off and glows
    with its own colour, over 45 ms, while on. It draws in a 112-unit design square centred in its
    bounds and takes clicks only on its 45-unit face. Behind it the editor paints the bevel ring. */
class NaturalAmberLockButton : public juce::ToggleButton, public juce::Timer
{
public:
    explicit NaturalAmberLockButton (const juce::String& text = "LOCK");
    ~NaturalAmberLockButton() override;

    static constexpr float designSize = 112.0f;
    static constexpr float bevelRingOuterRadius = 68.0f;

    void setLabelFont (const juce::Font&);

    /** The lit face, and the picture to turn grey for the unlit face (the lit one when invalid). */
    void setImages (const juce::Image& lit, const juce::Image& unlitSource);

    /** Makes the faces setImages() makes of these pictures, so that a button given them later
        finds them made. */
    static void prepareFaces (const juce::Image& lit, const juce::Image& unlitSource);

    const juce::Image& getLitImage() const noexcept;
    const juce::Image& getUnlitImage() const noexcept;

    /** The ring lit from the upper left that the editor draws behind the button, 136 units across
        (4 pixels per unit), made once per process. */
    static const kelvo::ImageLevels& getBevelRing();
    static juce::Image renderBevelRing();

    /** Draws the bevel ring centred on `centre`, `unit` pixels per design unit. */
    static void drawBevelRing (juce::Graphics&, juce::Point<float> centre, float unit);

    /** The unlit face made from a picture: each pixel's luminance mapped to a dark neutral grey. */
    static juce::Image greyedCopy (const juce::Image&);

    float getLevel() const noexcept { return glow.level(); }
    bool isAnimating() const noexcept { return isTimerRunning(); }

    /** One 60 Hz animation step. */
    void timerCallback() override;

    bool hitTest (int x, int y) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;
    void buttonStateChanged() override;

private:
    struct Faces;

    juce::AffineTransform designTransform() const noexcept;
    void paintFace (juce::Graphics&, juce::Rectangle<float> face, bool down) const;
    void paintLabel (juce::Graphics&, juce::Rectangle<float> face) const;

    juce::Font labelFont{ 7.5f };
    std::shared_ptr<const Faces> faces;
    kelvo::animation::Glow glow{ 45.0 };
    const kelvo::ImageLevels& bevelRing;
    bool hasBeenPainted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NaturalAmberLockButton)
};
} // namespace skin
