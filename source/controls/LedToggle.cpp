/*
 * Paints a captioned LED button and keeps the LED's brightness in step with the toggle state. A
 * state change aims the glow at 0 or 1 and runs the timer while the glow asks for more steps; each
 * step repaints, and painting reads the glow's level. Painting also sets the flag that the
 * animation check receives, so the two halves depend on each other.
 */
#include "controls/LedToggle.h"

namespace kelvo
{
namespace
{
    constexpr juce::uint32 captionColour = 0xff979d9f, amber = 0xffe9a13b;
}

LedToggle::LedToggle (const juce::String& buttonText)
    : juce::ToggleButton (buttonText)
{
    setMouseClickGrabsKeyboardFocus (false);
    setTitle (buttonText);
}

LedToggle::~LedToggle() = default;

void LedToggle::setLabelFont (const juce::Font& font)
{
    labelFont = font;
    repaint();
}

void LedToggle::setArtwork (std::unique_ptr<juce::Drawable> body, std::unique_ptr<juce::Drawable> label)
{
    bodyArtwork = std::move (body);
    labelArtwork = std::move (label);

    // The caption is drawn as text; its artwork keeps a readable grey should anything show it.
    if (labelArtwork != nullptr)
        labelArtwork->replaceColour (juce::Colour (0xff2a2d30), juce::Colour (0xff858b90));

    // New artwork shows the current state at once: the level jumps to its end value, and any fade
    // under way loses its timer.
    glow.jumpTo (getToggleState() ? 1.0f : 0.0f);
    stopTimer();
    repaint();
}

float LedToggle::designScale() const noexcept
{
    return (float) getWidth() / designWidth;
}

bool LedToggle::hitTest (int x, int y)
{
    // Mouse positions are divided by the scale to reach design units, so a button with no width
    // must leave first. At 138 pixels wide the scale is 2, and a click at (70, 28) becomes (35,
    // 14), well within 12 units of the LED's centre.
    const auto scale = designScale();
    if (scale <= 0.0f)
        return false;

    const juce::Point<float> p ((float) x / scale, (float) y / scale);
    return p.getDistanceFrom (ledCentre) < 12.0f ||
           (p.x >= 8.0f && p.x < 61.0f && p.y >= 24.0f && p.y < 33.0f);
}

void LedToggle::buttonStateChanged()
{
    if (glow.aimAt (getToggleState() ? 1.0f : 0.0f, animation::shouldAnimate (*this, hasBeenPainted),
                    isTimerRunning(), animation::now()))
        startTimerHz (animation::timerHz);
    else
        stopTimer();

    repaint();
}

void LedToggle::timerCallback()
{
    if (!glow.tick (animation::now(), animation::shouldAnimate (*this, hasBeenPainted)))
        stopTimer();

    repaint();
}

void LedToggle::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    hasBeenPainted = true;
    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::scale (designScale()));

    // A custom LED replaces the body and skips the pressed shift below; it is painted after the
    // caption, so it may spill over it.
    if (drawLed)
    {
        paintCaption (g);
        drawLed (g, ledCentre, glow.level());
        return;
    }

    // Added before anything is drawn, so body, caption and LED all move down together.
    if (shouldDrawButtonAsDown)
        g.addTransform (juce::AffineTransform::translation (0.0f, 0.35f));

    // The body's caption plate is opaque, so the caption goes on top of it.
    if (bodyArtwork != nullptr)
        bodyArtwork->drawWithin (g, { 0.0f, 0.0f, designWidth, 41.0f },
                                 juce::RectanglePlacement::stretchToFit, 1.0f);

    paintCaption (g);

    if (glow.level() > 0.001f)
        paintBuiltInLed (g);
}

void LedToggle::paintCaption (juce::Graphics& g) const
{
    g.setColour (juce::Colour (captionColour));
    g.setFont (labelFont);
    g.drawText (getButtonText(), juce::Rectangle<float> (0.0f, 24.5f, designWidth, 10.0f),
                juce::Justification::centred, false);
}

void LedToggle::paintBuiltInLed (juce::Graphics& g) const
{
    const auto level = glow.level();
    const auto c = ledCentre;
    const auto accent = juce::Colour (amber);

    // The gradient fades out at 5.5 units, the radius of the 11-unit ellipse, so the halo has no
    // visible rim.
    juce::ColourGradient halo (accent.withAlpha (0.34f * level), c, accent.withAlpha (0.0f),
                               c.translated (5.5f, 0.0f), true);
    halo.addColour (0.45, accent.withAlpha (0.19f * level));
    g.setGradientFill (halo);
    g.fillEllipse (juce::Rectangle<float> (11.0f, 11.0f).withCentre (c));

    juce::ColourGradient core (juce::Colour (0xfffff1d5).withAlpha (level), { 34.3f, 12.9f },
                               accent.withAlpha (level), { 37.3f, 16.1f }, true);
    core.addColour (0.5, juce::Colour (0xffffd789).withAlpha (level));
    g.setGradientFill (core);
    g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (c));

    g.setColour (juce::Colour (0xfffffaee).withAlpha (0.9f * level));
    g.fillEllipse (33.8f, 12.4f, 1.5f, 1.5f);
}
} // namespace kelvo
