/*
 * Draws a two-position slide switch and turns clicks, keys and accessibility actions into writes
 * to one parameter. Input never sets leftSelected itself: it goes through choose to the parameter
 * attachment, whose callback parameterChanged updates the state, so user and host changes share
 * one path. From there a timer moves position towards the chosen side, and paint reads position
 * for the thumb and leftSelected for the captions.
 */
#include "controls/ToggleSwitch.h"

#include "controls/ControlAccessibility.h"
#include "controls/ControlAnimation.h"
#include "controls/DrawingRoutines.h"
#include "controls/LabelPaths.h"
#include "controls/ThumbMaterial.h"

namespace kelvo
{
namespace
{
    // The artwork is a little blue; the panel around it is neutral.
    void neutraliseArtwork (juce::Drawable* track, juce::Drawable* thumb)
    {
        // Either drawable may be null and is then skipped. Only exact colour matches are replaced,
        // so a shade not listed here keeps its tint.
        if (track != nullptr)
            for (const auto& [from, to] : { std::pair<juce::uint32, juce::uint32>{ 0xff141518, 0xff141616 },
                                            { 0xff191a1d, 0xff191b1b },
                                            { 0xff1e1f22, 0xff1e2020 },
                                            { 0xff292a2e, 0xff292a2a } })
                track->replaceColour (juce::Colour (from), juce::Colour (to));

        if (thumb != nullptr)
            thumb->replaceColour (juce::Colour (0xff17181b), juce::Colour (0xff171919));
    }

    // The track's width in the units used for the thumb's figures in paint.
    constexpr float artworkWidth = 46.8f;
} // namespace

ToggleSwitch::ToggleSwitch (juce::RangedAudioParameter& parameter, const juce::String& left,
                            const juce::String& right, std::unique_ptr<juce::Drawable> track,
                            std::unique_ptr<juce::Drawable> thumb, juce::UndoManager* undoManager,
                            bool leftIsOn)
    : leftLabel (left)
    , rightLabel (right)
    , trackArtwork (std::move (track))
    , thumbArtwork (std::move (thumb))
    , thumbImage (getThumbMaterialLevels (ThumbOrientation::horizontal))
    , leftMeansOn (leftIsOn)
{
    neutraliseArtwork (trackArtwork.get(), thumbArtwork.get());

    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (leftLabel + " / " + rightLabel);

    // The initial update runs parameterChanged, which may start a slide; that is why position is
    // set and the timer stopped afterwards.
    attachment = std::make_unique<juce::ParameterAttachment> (
        parameter, [this] (float v) { parameterChanged (v); }, undoManager);
    attachment->sendInitialUpdate();

    // Opening shows the thumb where it is, without sliding there.
    position = leftSelected ? 1.0f : 0.0f;
    stopTimer();
}

ToggleSwitch::~ToggleSwitch() = default;

void ToggleSwitch::setLabelFont (const juce::Font& font)
{
    labelFont = font;
    repaint();
}

void ToggleSwitch::parameterChanged (float plainValue)
{
    // With leftMeansOn false, a value of 1 gives false == true, so the right side is selected;
    // choose applies the inverse mapping and must change together with this line.
    const auto left = leftMeansOn == (plainValue > 0.5f);
    if (left == leftSelected)
        return;

    leftSelected = left;

    // A slide starts from the current position, so a change of side halfway through turns the
    // thumb round without a jump.
    if (animation::shouldAnimate (*this, hasBeenPainted))
        startTimerHz (animation::timerHz);
    else
        position = leftSelected ? 1.0f : 0.0f;

    accessibility::announceValueChange (*this);
    repaint();
}

void ToggleSwitch::timerCallback()
{
    const auto target = leftSelected ? 1.0f : 0.0f;

    // The slide also ends early if animation stops being wanted midway; either way position lands
    // exactly on 0 or 1.
    if (animation::slideTowards (position, target) || !animation::shouldAnimate (*this, hasBeenPainted))
    {
        position = target;
        stopTimer();
    }

    repaint();
}

void ToggleSwitch::choose (bool left)
{
    // With leftMeansOn false, choosing left writes 0, which parameterChanged reads back as left.
    // The state changes only through that callback.
    attachment->setValueAsCompleteGesture (left == leftMeansOn ? 1.0f : 0.0f);
}

std::unique_ptr<juce::AccessibilityHandler> ToggleSwitch::createAccessibilityHandler()
{
    return std::make_unique<accessibility::SwitchHandler> (
        *this, juce::AccessibilityRole::comboBox,
        [this]
        {
            if (isEnabled())
                choose (!leftSelected);
        },
        [this] { return leftSelected ? leftLabel : rightLabel; });
}

void ToggleSwitch::mouseUp (const juce::MouseEvent& e)
{
    if (!e.mouseWasClicked() || !isEnabled())
        return;

    // The split is the middle of the whole component, so clicking a caption works too; a click
    // exactly on the middle counts as right.
    const auto left = e.position.x < (float) getWidth() * 0.5f;
    if (left != leftSelected)
        choose (left);
}

bool ToggleSwitch::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    bool left = false;

    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::upKey)
        left = true;
    else if (code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey)
        left = false;
    else if (code == juce::KeyPress::spaceKey || code == juce::KeyPress::returnKey)
        left = !leftSelected;
    else
        return false;

    // A recognised key is consumed even while the switch is disabled.
    if (isEnabled())
        choose (left);

    return true;
}

void ToggleSwitch::paint (juce::Graphics& g)
{
    hasBeenPainted = true;
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The track takes 55% of the width up to 56.16: a width of 100 gives 55, and the cap takes
    // over just above 102.
    const auto tw = juce::jmin (0.55f * w, 56.16f), th = tw / 3.12f;
    const juce::Rectangle<float> track (w * 0.5f - tw * 0.5f, h * 0.5f - th * 0.5f, tw, th);
    drawRecessedWell (g, track);

    // Scale from artwork units to pixels, 1.2 at the full track width. The thumb's left edge runs
    // from 24.3 units at position 0 to about 2.2 at position 1, as 0.472222 * 46.8 is 22.1.
    const auto o = tw / artworkWidth;
    const auto travel = -position * 0.472222f * tw;
    const juce::Rectangle<float> thumb (track.getX() + 24.3f * o + travel, track.getY() + 1.8f * o, 20.2f * o,
                                        11.4f * o);

    // Three faint rectangles, largest first, overlap into a soft shadow that is darkest near the
    // thumb and shifted slightly right and down.
    g.setColour (juce::Colours::black.withAlpha (0.055f));
    for (int n = 3; n >= 1; --n)
    {
        const auto e = 0.28f * (float) n * o;
        g.fillRoundedRectangle (thumb.getX() + 0.2f * o - e, thumb.getY() + 0.75f * o - e,
                                thumb.getWidth() + 2.0f * e, thumb.getHeight() + 2.0f * e, 5.7f * o);
    }

    // The artwork holds the thumb alone, so its bounds are the thumb box; it slides along with it.
    if (thumbArtwork != nullptr)
        thumbArtwork->drawWithin (g, thumb, juce::RectanglePlacement::stretchToFit, 1.0f);

    {
        // The block restores the clip on leaving; otherwise the captions painted next would be cut
        // to the thumb's face.
        const juce::Graphics::ScopedSaveState saved (g);
        juce::Path face;
        face.addRoundedRectangle (thumb.reduced (0.25f * o), 5.45f * o);
        g.reduceClipRegion (face);
        thumbImage.drawInto (g, thumb);
    }

    paintLabels (g, track);
}

void ToggleSwitch::paintLabels (juce::Graphics& g, juce::Rectangle<float> track) const
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The height is fixed here, so the size of a font given to setLabelFont has no effect.
    const auto font = labelFont.withHeight (10.0f);
    // onColour has blue 90 against a threshold of 0.9 * 239 = 215, so the amber fallback is used;
    // a bluer onColour would glow in its own colour.
    const auto glowColour =
        onColour.getFloatBlue() > 0.9f * onColour.getFloatRed() ? onColour : juce::Colour (0xffe9a13b);

    const auto drawLabel =
        [&] (const juce::String& text, juce::Rectangle<float> area, juce::Justification j, bool active)
    {
        const auto path = labelPath (font, text, area, j);
        if (active)
            strokeLabelGlow (g, path, glowColour);

        g.setColour (active ? onColour : offColour);
        g.fillPath (path);
    };

    // Both areas stop 3.2 short of the track and 0.8 short of the component's edge, which keeps
    // the captions symmetrical.
    drawLabel (leftLabel, { 0.8f, 0.0f, track.getX() - 4.0f, h }, juce::Justification::centredRight,
               leftSelected);
    drawLabel (rightLabel, { track.getRight() + 3.2f, 0.0f, w - track.getRight() - 4.0f, h },
               juce::Justification::centredLeft, !leftSelected);
}
} // namespace kelvo
