/*
 * Draws a round lock button by fading a lit picture in over a greyed one, and renders the shaded
 * ring that belongs behind it. Setting the images fetches a shared pair of faces, greyed and
 * scaled beforehand, so painting only has to blend them. A toggle aims the glow, the timer steps
 * it, and its level drives the lit face's opacity, the lettering's colour and how far the face
 * sinks. Hit testing works in component pixels, painting in design units, and both are centred on
 * the bounds.
 */
#include "controls/NaturalAmberLockButton.h"

#include "controls/LabelPaths.h"

#include <cmath>
#include <cstring>
#include <mutex>

namespace skin
{
namespace
{
    constexpr float hitRadius = 45.0f;
    constexpr float ringInner = 43.8f, pixelsPerUnit = 4.0f;

    // Compares by content, so a picture decoded twice still matches. Two null images share the
    // same null pixel data and count as equal, which lets a missing unlit picture match on the
    // next call too.
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getPixelData() == b.getPixelData())
            return true;
        if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat() || !a.isValid())
            return false;

        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
        // Compares row by row over the used bytes alone, since a line may be longer in memory than
        // its pixels need.
        for (int y = 0; y < a.getHeight(); ++y)
            if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y),
                             (size_t) (a.getWidth() * da.pixelStride)) != 0)
                return false;
        return true;
    }

    float smoothStep (float x) noexcept
    {
        x = juce::jlimit (0.0f, 1.0f, x);
        return x * x * (3.0f - 2.0f * x);
    }
} // namespace

/** The lit face and its greyed twin, with their halvings. Editors built from the same picture share
    one, so reopening the editor does not grey the picture again. */
struct NaturalAmberLockButton::Faces
{
    juce::Image litSource, unlitSource;
    kelvo::ImageLevels lit, unlit;

    static std::shared_ptr<const Faces> of (const juce::Image& litSource, const juce::Image& unlitSource)
    {
        // The lock is held while the faces are made, so a second caller waits and then finds them
        // instead of making its own. One pair is remembered: other pictures replace it, while
        // buttons holding the old pair keep it alive through their own pointer.
        static std::mutex mutex;
        static std::shared_ptr<const Faces> last;

        const std::scoped_lock lock (mutex);
        if (last != nullptr && samePixels (last->litSource, litSource) &&
            samePixels (last->unlitSource, unlitSource))
            return last;

        auto made = std::make_shared<Faces>();
        made->litSource = litSource;
        made->unlitSource = unlitSource;
        made->lit = kelvo::ImageLevels (litSource);
        made->unlit = kelvo::ImageLevels (greyedCopy (unlitSource.isValid() ? unlitSource : litSource));
        last = made;
        return last;
    }
};

NaturalAmberLockButton::NaturalAmberLockButton (const juce::String& buttonText)
    : juce::ToggleButton (buttonText)
    , bevelRing (getBevelRing())
{
    setMouseClickGrabsKeyboardFocus (false);
    setTitle (buttonText);
}

NaturalAmberLockButton::~NaturalAmberLockButton() = default;

void NaturalAmberLockButton::setLabelFont (const juce::Font& font)
{
    labelFont = font;
    repaint();
}

void NaturalAmberLockButton::setImages (const juce::Image& lit, const juce::Image& unlitSource)
{
    faces = Faces::of (lit, unlitSource);
    glow.jumpTo (getToggleState() ? 1.0f : 0.0f);
    stopTimer();
    repaint();
}

void NaturalAmberLockButton::prepareFaces (const juce::Image& lit, const juce::Image& unlitSource)
{
    // The result can be dropped because the remembered pair keeps the faces alive for a later
    // setImages().
    Faces::of (lit, unlitSource);
}

const juce::Image& NaturalAmberLockButton::getLitImage() const noexcept
{
    // Returned by reference, so the empty image has to outlive the call.
    static const juce::Image none;
    return faces != nullptr ? faces->lit.full() : none;
}

const juce::Image& NaturalAmberLockButton::getUnlitImage() const noexcept
{
    static const juce::Image none;
    return faces != nullptr ? faces->unlit.full() : none;
}

juce::Image NaturalAmberLockButton::greyedCopy (const juce::Image& source)
{
    if (!source.isValid())
        return {};

    // Converting an image that is already ARGB hands back the same shared pixels, so without the
    // copy the caller's picture would turn grey as well.
    auto grey = source.convertedToFormat (juce::Image::ARGB).createCopy();
    const juce::Image::BitmapData pixels (grey, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < grey.getHeight(); ++y)
        for (int x = 0; x < grey.getWidth(); ++x)
        {
            auto* p = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            // The luminance must come from the true colour; premultiplied values would make
            // translucent edge pixels count as darker than they are.
            p->unpremultiply();
            const auto a =
                (0.2126f * p->getRed() + 0.7152f * p->getGreen() + 0.0722f * p->getBlue()) / 255.0f;
            // The curve keeps most tones dark and lifts the highlights: luminance 0 gives 6, 0.5
            // gives 24 and 1 gives 111. Blue then gets 2 more for a slightly cool grey.
            const auto d =
                juce::jlimit (0, 255, juce::roundToInt (74.0f * std::pow (a, 5.0f) + 31.0f * a + 6.0f));
            p->setARGB (p->getAlpha(), (juce::uint8) d, (juce::uint8) d,
                        (juce::uint8) juce::jmin (d + 2, 255));
            p->premultiply();
        }

    return grey;
}

juce::Image NaturalAmberLockButton::renderBevelRing()
{
    // 2 x 68 x 4 makes the image 544 pixels across.
    const auto side = juce::roundToInt (2.0f * bevelRingOuterRadius * pixelsPerUnit);
    juce::Image ring (juce::Image::ARGB, side, side, true, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels (ring, juce::Image::BitmapData::writeOnly);
    const auto half = (float) side * 0.5f;

    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
        {
            // Samples at the pixel's centre: column 0 lies at (0.5 - 272) / 4 = -67.875 units.
            const auto x = ((float) column + 0.5f - half) / pixelsPerUnit;
            const auto y = ((float) row + 0.5f - half) / pixelsPerUnit;
            const auto r = std::hypot (x, y);

            // Skipped pixels stay transparent because the image was created cleared. It also keeps
            // r well above zero for the division below.
            if (r < ringInner || r >= bevelRingOuterRadius)
                continue;

            // A rounded ridge: its upper-left flank catches the light, the lower-right falls into shade.
            const auto m = (r - ringInner) / 8.8f;
            // Brings the ridge smoothly to nothing between radius 61 and 68, so the outer edge
            // leaves no step. The inner edge needs no fade, as m is 0 there.
            const auto fade = smoothStep ((bevelRingOuterRadius - r) / 7.0f);
            const auto v = (-x - y) / (r * juce::MathConstants<float>::sqrt2) * m * std::exp (-m * m * 0.5f) *
                           0.22f * fade;
            // The sign of v picks white or black and its size the opacity. Straight up and to the
            // left at radius 52.6, m is 1 and v about 0.133, giving white at alpha 34; the
            // opposite point gets black at the same alpha.
            const auto alpha = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (std::abs (v) * 255.0f));
            const auto shade = (juce::uint8) (v >= 0.0f ? 255 : 0);

            juce::PixelARGB pixel;
            pixel.setARGB (alpha, shade, shade, shade);
            pixel.premultiply();
            *reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (column, row)) = pixel;
        }

    return ring;
}

const kelvo::ImageLevels& NaturalAmberLockButton::getBevelRing()
{
    // Rendered on the first call, which a button's constructor already makes, and kept for the
    // rest of the process, so references to it stay valid.
    static const kelvo::ImageLevels ring{ renderBevelRing() };
    return ring;
}

void NaturalAmberLockButton::drawBevelRing (juce::Graphics& g, juce::Point<float> centre, float unit)
{
    const auto side = 2.0f * bevelRingOuterRadius * unit;
    getBevelRing().drawInto (g, juce::Rectangle<float> (side, side).withCentre (centre));
}

juce::AffineTransform NaturalAmberLockButton::designTransform() const noexcept
{
    // The shorter side sets the scale and the spare length is split evenly: bounds of 224 x 112
    // give scale 1 and a shift of 56 to the right.
    const auto side = (float) juce::jmin (getWidth(), getHeight());
    const auto scale = side / designSize;
    return juce::AffineTransform::scale (scale).translated (((float) getWidth() - side) * 0.5f,
                                                            ((float) getHeight() - side) * 0.5f);
}

bool NaturalAmberLockButton::hitTest (int x, int y)
{
    // Scales with the shorter side just as the drawing does, so the clickable disc follows the
    // face at any size.
    const auto radius = (float) juce::jmin (getWidth(), getHeight()) * (hitRadius / designSize);
    return getLocalBounds().toFloat().getCentre().getDistanceFrom ({ (float) x, (float) y }) <= radius;
}

void NaturalAmberLockButton::buttonStateChanged()
{
    // The glow's answer decides whether the timer runs, so a change that needs no fade leaves no
    // timer behind.
    if (glow.aimAt (getToggleState() ? 1.0f : 0.0f, kelvo::animation::shouldAnimate (*this, hasBeenPainted),
                    isTimerRunning(), kelvo::animation::now()))
        startTimerHz (kelvo::animation::timerHz);
    else
        stopTimer();

    repaint();
}

void NaturalAmberLockButton::timerCallback()
{
    if (!glow.tick (kelvo::animation::now(), kelvo::animation::shouldAnimate (*this, hasBeenPainted)))
        stopTimer();

    repaint();
}

void NaturalAmberLockButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    hasBeenPainted = true;
    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (designTransform());

    // The face sinks when pressed and, a little, while latched.
    const auto top = 12.0f + (shouldDrawButtonAsDown ? 0.85f : 0.28f * glow.level());
    // The top edge is 12 at rest, 12.28 when fully lit and 12.85 while pressed. Rim, face and
    // lettering all take their place from it and move as one.
    const juce::Rectangle<float> face (12.0f, top, 88.0f, 88.0f);

    g.setColour (juce::Colours::black.withAlpha (0.65f));
    // Reaches 0.7 units past the face on every side; the face then covers the middle and leaves a
    // thin dark rim.
    g.fillEllipse (11.3f, top - 0.7f, 89.4f, 89.4f);

    paintFace (g, face, shouldDrawButtonAsDown);
    paintLabel (g, face);
}

void NaturalAmberLockButton::paintFace (juce::Graphics& g, juce::Rectangle<float> face, bool down) const
{
    // The round clip must end with this method, or it would also cut the lettering drawn next.
    const juce::Graphics::ScopedSaveState saved (g);
    juce::Path outline;
    outline.addEllipse (face);
    g.reduceClipRegion (outline);

    if (faces != nullptr && faces->unlit.isValid())
        faces->unlit.drawInto (g, face);
    else
    {
        g.setColour (juce::Colour (0xff242527));
        g.fillEllipse (face);
    }

    // The unlit face stays at full strength underneath, so a half-way level shows a mix of both
    // instead of letting the background through.
    if (glow.level() > 0.0f && faces != nullptr && faces->lit.isValid())
        faces->lit.drawInto (g, face, glow.level());

    if (down)
    {
        g.setColour (juce::Colours::black.withAlpha (0.07f));
        g.fillEllipse (face);
    }
}

void NaturalAmberLockButton::paintLabel (juce::Graphics& g, juce::Rectangle<float> face) const
{
    const auto level = glow.level();
    const auto label = kelvo::labelPath (labelFont, getButtonText(), face, juce::Justification::centred);

    // The wide, faint stroke goes down first and the narrow, stronger one over it, building a glow
    // that brightens towards the letters.
    if (level > 0.001f)
    {
        g.setColour (juce::Colour (0xffff9c24).withAlpha (0.14f * level));
        g.strokePath (label, { 2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
        g.setColour (juce::Colour (0xffffc66a).withAlpha (0.32f * level));
        g.strokePath (label, { 0.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
    }
    else
    {
        // An engraved edge: a faint light line just under the letters.
        g.setColour (juce::Colours::white.withAlpha (0.055f));
        g.fillPath (label, juce::AffineTransform::translation (0.0f, 0.3f));
    }

    // Blends from near black to warm white with the level, so the letters change in step with the
    // face.
    g.setColour (juce::Colour (0xff09090b).interpolatedWith (juce::Colour (0xfffff0d4), level));
    g.fillPath (label);
}
} // namespace skin
