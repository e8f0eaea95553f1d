/*
 * Turns drags, wheel steps, keys and screen-reader edits on a quarter-circle arc into gestures on
 * one parameter, and draws the arc, its glow and the handle. Input does not write `value` itself:
 * it goes to the attachment, whose callback stores the value and repaints, so host changes and
 * user edits arrive by the same path. Without attach, input changes nothing. Hit testing and
 * painting share one design-to-component transform, so the claimed area follows the drawing at any
 * size.
 */
#include "controls/KelvoLockTimeHandle.h"

#include "controls/ControlAnimation.h"
#include "controls/DrawingRoutines.h"
#include "controls/ThumbMaterial.h"
#include "processor/ParameterIds.h"

namespace
{
constexpr float designSide = 112.0f;
constexpr float centre = 56.0f;
constexpr float trackRadius = 45.2f;
constexpr float handleRadius = 50.0f;
// The ring that takes the mouse, as distances from the centre; 56 is half the design side, so it
// reaches the edge of the square.
constexpr float innerReach = 42.0f, outerReach = 56.0f;
// The arc claims a little more than its quarter circle, so the handle can be caught at both ends.
constexpr double firstClaimedAngle = -1.7104226, lastClaimedAngle = 0.13962634;

// Offset per pixel of travel: the full range of 50 takes 200 pixels, or 2000 with Shift.
constexpr float dragStep = 0.25f, fineDragStep = 0.025f;
constexpr float keyStep = 0.5f, fineKeyStep = 0.1f;

constexpr float halfPi = juce::MathConstants<float>::halfPi;
constexpr float centreAngle = -juce::MathConstants<float>::pi / 4.0f;

const juce::Colour trackLight{ 0xffd8aa65 };
const juce::Colour tickColour{ 0xffa99a81 };
const juce::Colour glyphHighlight{ 0xffc4cdd0 };
const juce::Colour glyphInk{ 0xff111719 };
const juce::Colour bodyFill{ 0xff252829 };
const juce::Colour bodyEdge{ 0xff111415 };
const juce::Colour indexColour{ 0xffffe4b0 };

/** The angle of a value on the arc, clockwise from straight up: 0 sits at the upper left. */
float angleOf (float offset)
{
    // -25 gives -90 degrees (the arc's left end), 0 gives -45 and +25 gives 0 (its top).
    return juce::degreesToRadians (1.8f * offset - 45.0f);
}

juce::Point<float> onCircle (float radius, float angle)
{
    // Sine goes to x and minus cosine to y because angles start at straight up and y grows
    // downwards.
    return { centre + radius * std::sin (angle), centre - radius * std::cos (angle) };
}

juce::Path arc (float from, float to)
{
    juce::Path p;
    p.addCentredArc (centre, centre, trackRadius, trackRadius, 0.0f, from, to, true);
    return p;
}

juce::Path minusGlyph()
{
    // Lies just past the arc's left end at (10.8, 56), which stands for -25.
    juce::Path p;
    p.startNewSubPath (4.0f, 68.0f);
    p.lineTo (8.0f, 68.0f);
    return p;
}

juce::Path plusGlyph()
{
    // Lies just past the arc's top end at (56, 10.8), which stands for +25.
    juce::Path p;
    p.startNewSubPath (66.0f, 6.0f);
    p.lineTo (70.0f, 6.0f);
    p.startNewSubPath (68.0f, 4.0f);
    p.lineTo (68.0f, 8.0f);
    return p;
}

juce::Path translated (juce::Path p, float dx, float dy)
{
    p.applyTransform (juce::AffineTransform::translation (dx, dy));
    return p;
}

/** A sign pressed into the panel: dark shadow above, a lit lip below and an inner shadow. */
void drawEngraved (juce::Graphics& g, const juce::Path& glyph)
{
    juce::Path outline;
    kelvo::roundedStroke (0.95f).createStrokedPath (outline, glyph);

    const auto moved = [&outline] (float dy) { return translated (outline, 0.0f, dy); };

    g.setColour (juce::Colours::black.withAlpha (0.42f));
    g.fillPath (moved (-0.25f));
    g.setColour (glyphHighlight.withAlpha (0.3f));
    g.fillPath (moved (0.42f));
    g.setColour (glyphInk.withAlpha (0.66f));
    g.fillPath (outline);

    // The inner shadow fills a rectangle in which the glyph, moved down by 0.4, is cut out by the
    // even-odd rule. Clipped to the unmoved glyph, it leaves a dark sliver along the upper edge.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (outline);
    juce::Path shadow;
    shadow.addRectangle (outline.getBounds().expanded (2.0f));
    shadow.addPath (moved (0.4f));
    shadow.setUsingNonZeroWinding (false);
    g.setColour (juce::Colours::black.withAlpha (0.65f));
    g.fillPath (shadow);
}

/** The handle's outline in its own units: a rounded trapezoid 12 wide on the track side, 5.4 wide
    at its tip, 11.1 long. */
juce::Path handleOutline()
{
    // The origin is the point that is set on the handle circle, and positive y faces the arc's
    // centre. At radius 50 the track side reaches in to 44.6, just over the track at 45.2, and the
    // tip out to 55.7, just inside the square.
    juce::Path p;
    p.startNewSubPath (-6.0f, 5.4f);
    p.quadraticTo (0.0f, 4.6f, 6.0f, 5.4f);
    p.quadraticTo (6.7f, 5.4f, 6.3f, 3.8f);
    p.lineTo (4.3f, -4.3f);
    p.quadraticTo (4.0f, -5.7f, 2.7f, -5.7f);
    p.lineTo (-2.7f, -5.7f);
    p.quadraticTo (-4.0f, -5.7f, -4.3f, -4.3f);
    p.lineTo (-6.3f, 3.8f);
    p.quadraticTo (-6.7f, 5.4f, -6.0f, 5.4f);
    p.closeSubPath();
    return p;
}

// The inner half of the stroke overlaps the fill and darkens it, while the outer half spreads past
// the shape; calls with falling widths build up a soft shadow.
void fillAndStroke (juce::Graphics& g, const juce::Path& p, float width, float alpha)
{
    g.setColour (juce::Colours::black.withAlpha (alpha));
    g.fillPath (p);
    g.strokePath (p, juce::PathStrokeType (width));
}
} // namespace

KelvoLockTimeHandle::KelvoLockTimeHandle()
{
    const auto& material = kelvo::getThumbMaterial (kelvo::ThumbOrientation::vertical);
    const auto w = material.getWidth(), h = material.getHeight();
    surface = material.getClippedImage ({ w / 3, h / 3, w / 3, h / 3 });

    setComponentID (kelvo::id::lockTimeOffset);
    setTitle ("Locked loop time");
    setTooltip ("Adjusts locked loop time");
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false); // a press takes the focus only within a focused window
    getProperties().set ("kelvoScreenParameter", kelvo::id::lockTimeOffset);
}

KelvoLockTimeHandle::~KelvoLockTimeHandle()
{
    // A handle deleted in mid-drag must still close its gesture, which needs the attachment alive.
    endDrag();
}

void KelvoLockTimeHandle::attach (juce::RangedAudioParameter& parameter, juce::UndoManager* undoManager)
{
    // An open gesture belongs to the old attachment, so it has to end before that one is replaced.
    endDrag();
    attachment = std::make_unique<juce::ParameterAttachment> (
        parameter,
        [this] (float newValue)
        {
            value = newValue;
            repaint();
        },
        undoManager);
    // The attachment otherwise reports only later changes, and the handle would show 0 until the
    // first one.
    attachment->sendInitialUpdate();
}

void KelvoLockTimeHandle::setActive (bool shouldBeActive)
{
    if (active == shouldBeActive)
        return;

    // A gesture left open when the lock goes off would stay open on the host for good.
    if (!shouldBeActive)
        endDrag();

    active = shouldBeActive;
    repaint();
}

// Fits the design square to the shorter side and centres it: a component of 224 x 112 gets scale 1
// and a shift of 56 to the right.
juce::AffineTransform KelvoLockTimeHandle::designToComponent() const
{
    const auto scale = (float) juce::jmin (getWidth(), getHeight()) / designSide;
    return juce::AffineTransform::scale (scale).translated (
        ((float) getWidth() - designSide * scale) * 0.5f, ((float) getHeight() - designSide * scale) * 0.5f);
}

bool KelvoLockTimeHandle::hitTest (int x, int y)
{
    // An empty component would give a scale of 0, and that transform has no inverse.
    if (!active || getWidth() <= 0 || getHeight() <= 0)
        return false;

    const auto p = juce::Point<float> ((float) x, (float) y).transformedBy (designToComponent().inverted());
    const auto r = p.getDistanceFrom ({ centre, centre });
    // With x first and y flipped, atan2 gives the same clockwise-from-up angle that angleOf uses.
    // The claimed span of -98 to 8 degrees stays clear of the jump at 180.
    const auto angle = std::atan2 ((double) (p.x - centre), (double) (centre - p.y));
    return r >= innerReach && r <= outerReach && angle >= firstClaimedAngle && angle <= lastClaimedAngle;
}

// Sets `dragging` only when a gesture is really opened; mouseDrag and endDrag rely on that to keep
// begin and end paired.
void KelvoLockTimeHandle::mouseDown (const juce::MouseEvent& e)
{
    if (!active || attachment == nullptr || !e.mods.isLeftButtonDown())
        return;

    kelvo::animation::takeFocusWithinWindow (*this);
    // Each drag step is worked out from this value and the whole distance, so rounding and
    // clamping on the way do not add up.
    valueAtDragStart = value;
    dragging = true;
    attachment->beginGesture();
}

void KelvoLockTimeHandle::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragging)
        return;

    const auto step = e.mods.isShiftDown() ? fineDragStep : dragStep;
    // Right and up both raise the value: 20 pixels right and 10 up make 30, so a drag from 5
    // arrives at 12.5.
    const auto travel = (float) (e.getDistanceFromDragStartX() - e.getDistanceFromDragStartY());
    const auto newValue = juce::jlimit (minimumOffset, maximumOffset, valueAtDragStart + travel * step);
    attachment->setValueAsPartOfGesture (newValue);
    if (onChange != nullptr)
        onChange (newValue);
}

void KelvoLockTimeHandle::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void KelvoLockTimeHandle::mouseDoubleClick (const juce::MouseEvent&)
{
    if (!active)
        return;

    // Closes a drag gesture that is still open, so that the reset does not nest inside it; if none
    // is open this does nothing.
    endDrag();
    setAsCompleteGesture (0.0f);
}

void KelvoLockTimeHandle::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!active || wheel.deltaY == 0.0f)
        return;

    // Only the wheel's direction counts, so each event moves one step however large its delta is.
    const auto step = e.mods.isShiftDown() ? fineKeyStep : keyStep;
    setAsCompleteGesture (value + (wheel.deltaY > 0.0f ? step : -step));
}

// Returns false for keys it does not use, and for all keys while the lock is off, so that they
// travel on to the parent.
bool KelvoLockTimeHandle::keyPressed (const juce::KeyPress& key)
{
    if (!active)
        return false;

    // Home means the neutral offset 0 here, not the lower end of the range.
    if (key.isKeyCode (juce::KeyPress::homeKey))
    {
        setAsCompleteGesture (0.0f);
        return true;
    }

    const auto step = key.getModifiers().isShiftDown() ? fineKeyStep : keyStep;
    if (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::rightKey))
        setAsCompleteGesture (value + step);
    else if (key.isKeyCode (juce::KeyPress::downKey) || key.isKeyCode (juce::KeyPress::leftKey))
        setAsCompleteGesture (value - step);
    else
        return false;

    return true;
}

// The shared way in for reset, wheel, keys and screen readers. Callers check `active` first but
// may pass values out of range: a step up from 24.8 asks for 25.3 and sets 25. onChange is called
// even if the clamped value equals the current one.
void KelvoLockTimeHandle::setAsCompleteGesture (float newValue)
{
    if (attachment == nullptr)
        return;

    newValue = juce::jlimit (minimumOffset, maximumOffset, newValue);
    attachment->setValueAsCompleteGesture (newValue);
    if (onChange != nullptr)
        onChange (newValue);
}

// Can be called at any time: clearing the flag makes sure that one press ends its gesture once,
// whichever of mouse-up, reset, rebinding, switching off or destruction comes first.
void KelvoLockTimeHandle::endDrag()
{
    if (dragging && attachment != nullptr)
        attachment->endGesture();
    dragging = false;
}

/** Screen readers see the handle as a slider of the offset, read-only while the lock is off. */
class KelvoLockTimeHandle::ValueInterface : public juce::AccessibilityRangedNumericValueInterface
{
public:
    explicit ValueInterface (KelvoLockTimeHandle& handleToUse)
        : handle (handleToUse)
    {
    }

    bool isReadOnly() const override { return !handle.active; }
    double getCurrentValue() const override { return handle.value; }

    void setValue (double newValue) override
    {
        // The read-only state is enforced here as well, so a request that arrives while the lock
        // is off changes nothing.
        if (handle.active)
            handle.setAsCompleteGesture ((float) newValue);
    }

    AccessibleValueRange getRange() const override
    {
        // The step matches a plain arrow key.
        return { { (double) minimumOffset, (double) maximumOffset }, (double) keyStep };
    }

private:
    KelvoLockTimeHandle& handle;
};

std::unique_ptr<juce::AccessibilityHandler> KelvoLockTimeHandle::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::slider, juce::AccessibilityActions{},
        juce::AccessibilityHandler::Interfaces{ std::make_unique<ValueInterface> (*this) });
}

void KelvoLockTimeHandle::paint (juce::Graphics& g)
{
    // From here on all coordinates are design units.
    g.addTransform (designToComponent());
    // Close to 0 the lit arc would have almost no length, so the glow and the lit sign are left
    // out.
    const auto lit = active && std::abs (value) > 0.01f;

    const auto track = arc (-halfPi, 0.0f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (track, juce::PathStrokeType (1.5f));
    g.setColour (trackLight.withAlpha (active ? 0.28f : 0.12f));
    g.strokePath (track, juce::PathStrokeType (0.55f));

    if (lit)
    {
        // The glow runs from the 0 mark to the value, on either side: +10 lies at -27 degrees, so
        // it covers -45 to -27. The smaller angle goes first.
        const auto a = angleOf (value);
        kelvo::strokeGlow (g, arc (juce::jmin (a, centreAngle), juce::jmax (a, centreAngle)), 0.7f, 0.8f);
    }

    g.setColour (tickColour.withAlpha (active ? 0.7f : 0.3f));
    g.drawLine ({ onCircle (46.4f, centreAngle), onCircle (48.3f, centreAngle) }, 0.6f);

    const auto minus = minusGlyph(), plus = plusGlyph();
    drawEngraved (g, minus);
    drawEngraved (g, plus);
    if (lit)
        kelvo::strokeGlow (g, value > 0.0f ? plus : minus, 0.68f, 0.72f);

    // Drawn last, because the handle has to cover the track and, near 0, the tick.
    drawHandle (g);
}

void KelvoLockTimeHandle::drawHandle (juce::Graphics& g) const
{
    const juce::Graphics::ScopedSaveState saved (g);
    const auto a = angleOf (value);
    // Rotation comes first, about the outline's own origin, and the move to the circle second; at
    // 0 the handle is turned by -45 degrees and sits at about (20.6, 20.6).
    const auto place = juce::AffineTransform::rotation (a).translated (onCircle (handleRadius, a));

    auto s = handleOutline();
    // The outline is placed before the shadows and bevels are made from it, so their offsets are
    // panel directions and the light stays put as the handle turns.
    s.applyTransform (place);

    // Drop shadow, falling to the lower right.
    const auto d = translated (s, 1.1f, 1.8f);
    fillAndStroke (g, d, 2.8f, 0.055f);
    fillAndStroke (g, d, 1.3f, 0.11f);
    g.setColour (juce::Colours::black.withAlpha (0.22f));
    g.fillPath (d);
    fillAndStroke (g, translated (s, 0.3f, 0.45f), 0.5f, 0.2f);

    // Body, textured with the thumb material, with an inner bevel cut by the clip.
    g.setColour (bodyFill);
    g.fillPath (s);
    {
        const juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (s);
        const auto bounds = s.getBounds();
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (1.0f);
        // Negative trims enlarge the rectangle, by 1 unit at the left and top and 2 at the right
        // and bottom, so the texture covers the body right up to the clip.
        g.drawImage (
            surface,
            bounds.withTrimmedLeft (-1.0f).withTrimmedTop (-1.0f).withTrimmedRight (-2.0f).withTrimmedBottom (
                -2.0f),
            juce::RectanglePlacement::stretchToFit);
        g.setGradientFill ({ juce::Colours::white.withAlpha (0.055f), bounds.getTopLeft(),
                             juce::Colours::black.withAlpha (0.17f), bounds.getBottomRight(), false });
        g.fillPath (s);
        // Moved down and right, the light stroke stays inside the clip along the upper left edges;
        // the dark one, moved the other way, stays along the lower right.
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.strokePath (translated (s, 0.45f, 0.65f), juce::PathStrokeType (1.1f));
        g.setColour (juce::Colours::black.withAlpha (0.48f));
        g.strokePath (translated (s, -0.5f, -0.6f), juce::PathStrokeType (1.25f));
    }
    g.setColour (bodyEdge);
    g.strokePath (s, juce::PathStrokeType (0.4f));

    // Three grip lines at y -2.3, -0.3 and 1.7 with half-widths 2.1, 2.42 and 2.74, widening with
    // the body towards the track.
    for (int k = -1; k <= 1; ++k)
    {
        const auto half = 2.1f + 0.32f * (float) (k + 1);
        const auto y = 2.0f * (float) k - 0.3f;
        juce::Path grip;
        grip.startNewSubPath (-half, y);
        grip.quadraticTo (0.0f, y - 0.23f, half, y);
        grip.applyTransform (place);

        g.setColour (juce::Colours::white.withAlpha (0.095f));
        g.strokePath (translated (grip, 0.0f, 0.42f), juce::PathStrokeType (0.48f));
        g.setColour (juce::Colours::black.withAlpha (0.52f));
        g.strokePath (grip, juce::PathStrokeType (0.62f));
    }

    // The index mark points at the track: once placed it runs from radius 46.9 in to 45.4.
    juce::Path index;
    index.startNewSubPath (0.0f, 3.1f);
    index.lineTo (0.0f, 4.6f);
    index.applyTransform (place);
    g.setColour (indexColour.withAlpha (active ? 0.75f : 0.23f));
    g.strokePath (index, juce::PathStrokeType (0.55f));
}
