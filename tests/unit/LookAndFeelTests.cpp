/*
 * Renders knobs and glows into offscreen images and compares them pixel by pixel with a reference
 * drawing, then checks popup sizes, menu options, fonts and colours as plain values. The knob
 * tests work by difference: Knob draws through the look-and-feel, frameOnly() repeats just the
 * frame step, and any mismatch between the two is the value arc. This exact comparison depends on
 * both sides using the same software image type, size, angle and resampling quality.
 */
#include "controls/BarComboLookAndFeel.h"
#include "controls/DrawingRoutines.h"
#include "controls/GraphiteKnobLookAndFeel.h"
#include "controls/KelvoLookAndFeel.h"
#include "controls/knobframes/KnobFrameBank.h"
#include "theme/Palette.h"

#include <gtest/gtest.h>

namespace
{
juce::Image canvas (int w = 120, int h = 120)
{
    // Starts fully transparent, which is what isBlank() relies on. The software image type keeps
    // the rendering independent of the platform's native drawing.
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Walks the bounds of the first image only, so both images should have the same size; a larger
    // second one would have its extra pixels ignored.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

bool isBlank (const juce::Image& image)
{
    return samePixels (image, canvas (image.getWidth(), image.getHeight()));
}

juce::Path testArc()
{
    juce::Path arc;
    // Angles are in radians clockwise from the top, so the arc is symmetrical about 12 o'clock. It
    // leaves 20 pixels on each side for the glow to spread.
    arc.addCentredArc (60.0f, 60.0f, 40.0f, 40.0f, 0.0f, -2.0f, 2.0f, true);
    return arc;
}

juce::Image glow (float intensity, float widthScale)
{
    auto image = canvas();
    juce::Graphics g (image);
    kelvo::strokeGlow (g, testArc(), intensity, widthScale);
    return image;
}

/** A rotary slider with the editor's knob range (216 to 504 degrees), at a normalised position. */
struct Knob
{
    juce::Slider slider;

    explicit Knob (double position, bool centreZero = false)
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // With a range of 0 to 1 the value equals the proportion along the travel, so a position
        // can be handed to frameOnly() unchanged.
        slider.setRange (0.0, 1.0);
        slider.setValue (position, juce::dontSendNotification);
        // The property is set only when wanted. It moves the arc's origin from the start of the
        // travel to its middle.
        if (centreZero)
            slider.getProperties().set ("vantrelCentreZero", true);
    }

    juce::Image draw (juce::LookAndFeel& lf, int size = 120)
    {
        auto image = canvas (size, size);
        juce::Graphics g (image);
        const auto p = slider.getRotaryParameters();
        // Calls the drawing routine directly with explicit bounds, so the slider never needs a
        // size or a window.
        lf.drawRotarySlider (g, 0, 0, size, size,
                             (float) slider.valueToProportionOfLength (slider.getValue()),
                             p.startAngleRadians, p.endAngleRadians, slider);
        return image;
    }
};

/** What the graphite knob draws for a position when it draws no value arc: just the frame. */
juce::Image frameOnly (const skin::GraphiteKnobLookAndFeel& lf, float position)
{
    auto image = canvas();
    juce::Graphics g (image);
    // Must match the quality the look-and-feel uses, or the frames would differ in their edge
    // pixels and every "no arc" check would fail.
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // Maps 0 to 216 degrees and 1 to 504; 0.5 gives 360, straight up.
    const auto angle =
        1.2f * juce::MathConstants<float>::pi + position * 1.6f * juce::MathConstants<float>::pi;
    // Comes to 56.2 * 2 * 1.29, about 145 pixels, so the frame overhangs the canvas by some 12
    // pixels on each side and is clipped. The numbers and the centre at 60 fit the default
    // 120-pixel canvas only.
    const auto side = (57.0f - 0.8f) * 2.0f * 1.29f;
    g.drawImage (lf.frameBank->frameForAngle (angle),
                 juce::Rectangle<float> (side, side).withCentre ({ 60.0f, 60.0f }),
                 juce::RectanglePlacement::stretchToFit);
    return image;
}
} // namespace

TEST (StrokeGlow, DrawsNothingWithoutIntensityOrWidth)
{
    // Either value at zero or below must suppress the glow entirely, even when the other is valid.
    for (const auto& [intensity, width] :
         { std::pair{ 0.0f, 1.0f }, { -0.5f, 1.0f }, { 1.0f, 0.0f }, { 0.7f, -1.0f } })
        EXPECT_TRUE (isBlank (glow (intensity, width))) << intensity << ", " << width;

    const auto full = glow (1.0f, 1.0f);
    EXPECT_FALSE (isBlank (full));
    EXPECT_TRUE (samePixels (glow (3.0f, 1.0f), full)) << "intensity above 1 draws as 1";
    // Shows that intensity does alter the picture, so the match between 3 and 1 really comes from
    // clamping.
    EXPECT_FALSE (samePixels (glow (0.5f, 1.0f), full));
}

TEST (GraphiteKnobLookAndFeel, SharesTheProcessWideBank)
{
    const skin::GraphiteKnobLookAndFeel amber (kelvo::palette::accent);
    const skin::GraphiteKnobLookAndFeel blue (kelvo::palette::gainBlue);
    // Compares the banks' identity, not their contents: knobs of different accent colours must
    // share one set of frames and differ only in what is drawn over it.
    EXPECT_EQ (amber.frameBank, blue.frameBank);
    EXPECT_EQ (amber.frameBank, varevid::knob::getKnobFrameBank());
    ASSERT_EQ (amber.frameBank->frames.front().getWidth(), 192);
    EXPECT_EQ (blue.accentColour, juce::Colour (0xff42b9ff));
}

TEST (GraphiteKnobLookAndFeel, DrawsTheValueArcOnlyAwayFromItsOrigin)
{
    skin::GraphiteKnobLookAndFeel lf (kelvo::palette::accent);

    // The arc has zero length when the value is at its origin, which is 0 for an ordinary knob and
    // 0.5 for a centre-zero one. At 0.52 it covers 0.02 * 288 = 5.76 degrees, and even that must
    // show.
    EXPECT_TRUE (samePixels (Knob (0.0).draw (lf), frameOnly (lf, 0.0f))) << "no arc at the start";
    EXPECT_TRUE (samePixels (Knob (0.5, true).draw (lf), frameOnly (lf, 0.5f))) << "no arc at the centre";
    EXPECT_FALSE (samePixels (Knob (0.52, true).draw (lf), frameOnly (lf, 0.52f)))
        << "short arc off the centre";
    EXPECT_FALSE (samePixels (Knob (0.3).draw (lf), frameOnly (lf, 0.3f)));

    // A centre-zero knob's arc starts at the top: slightly left of the middle it lights the top left.
    const auto left = Knob (0.45, true).draw (lf);
    const auto right = Knob (0.55, true).draw (lf);
    // Takes the 20 columns just left of the centre line at x 60. A value of 0.45 lies 14.4 degrees
    // left of the top, so its arc crosses this area.
    const auto topLeft = left.getClippedImage ({ 40, 0, 20, 20 });
    EXPECT_FALSE (samePixels (topLeft, frameOnly (lf, 0.45f).getClippedImage ({ 40, 0, 20, 20 })));
    // An arc that began at the start of the travel would sweep through this area on its way to
    // 0.55. The strip is 16 wide here, not 20, which leaves out the four columns next to the
    // centre, where the arc's own start can spread.
    EXPECT_TRUE (samePixels (right.getClippedImage ({ 40, 0, 16, 20 }),
                             frameOnly (lf, 0.55f).getClippedImage ({ 40, 0, 16, 20 })));
}

TEST (GraphiteKnobLookAndFeel, TinyComponentsDrawWithoutFailing)
{
    skin::GraphiteKnobLookAndFeel lf (juce::Colour (0xff42b9ff));
    kelvo::LookAndFeel plain;

    // Half of these sizes is under four pixels, so insets may use up the whole radius. The width
    // only confirms that the call returned; completing the drawing is the point of the test.
    for (const auto size : { 1, 4, 6, 7 })
    {
        Knob knob (0.7);
        EXPECT_EQ (knob.draw (lf, size).getWidth(), size);
        EXPECT_EQ (knob.draw (plain, size).getWidth(), size);
    }
}

TEST (BarComboLookAndFeel, PopupItemSizesAreClamped)
{
    kelvo::BarComboLookAndFeel lf;
    const auto font = lf.getPopupMenuFont();

    // Text that measures just over 312 pixels.
    juce::String wide;
    // Measured with the menu's own font, so the text is wide enough whatever the glyph widths are.
    // Anything over 313 plus 48 exceeds the upper limit of 360.
    while (font.getStringWidthFloat (wide) <= 313.0f)
        wide << "W";

    struct Case
    {
        juce::String text;
        bool separator;
        int width, height;
    };

    // Text up to 112 pixels wide stays at the minimum of 160, and doubling text that is already
    // too wide changes nothing. A separator differs only in its height.
    const Case cases[] = {
        { "", false, 160, 23 },          { "", true, 160, 8 },
        { "Init", false, 160, 23 },      { wide, false, 360, 23 },
        { wide + wide, false, 360, 23 },
    };

    for (const auto& c : cases)
    {
        int width = -1, height = -1;
        // The suggested height of 40 must not influence the result. Starting both outputs at -1
        // exposes one that is never written.
        lf.getIdealPopupMenuItemSize (c.text, c.separator, 40, width, height);
        EXPECT_EQ (width, c.width) << c.text;
        EXPECT_EQ (height, c.height) << c.text;
    }

    // In between, the width follows the text: its measured width plus 48.
    const juce::String medium ("Dotted Eighth Ping-Pong Shimmer Loop");
    int width = 0, height = 0;
    lf.getIdealPopupMenuItemSize (medium, false, 23, width, height);
    // The text width is rounded up before the 48 is added: 200.3 would give 201 + 48 = 249. The
    // two checks after this keep the sample strictly between the limits, so clamping cannot
    // account for the result.
    EXPECT_EQ (width, (int) std::ceil (font.getStringWidthFloat (medium)) + 48);
    EXPECT_GT (width, 160);
    EXPECT_LT (width, 360);
}

TEST (BarComboLookAndFeel, ComboPopupOptions)
{
    kelvo::BarComboLookAndFeel lf;
    juce::ComboBox box;
    box.addItem ("One", 1);
    // The id differs from the item's position, so the checks for 7 below fail if an index is
    // passed on in place of the id.
    box.addItem ("Two", 7);
    box.setSelectedId (7, juce::dontSendNotification);
    juce::Label label;

    // The menu is as wide as its box but at least 160: a box of 100 gives 160 and a box of 250
    // gives 250.
    for (const auto& [width, minimum] : { std::pair{ 100, 160 }, { 250, 250 } })
    {
        box.setSize (width, 24);
        const auto options = lf.getOptionsForComboBoxPopupMenu (box, label);
        EXPECT_EQ (options.getTargetComponent(), &box);
        EXPECT_EQ (options.getMinimumWidth(), minimum);
        EXPECT_EQ (options.getMaximumNumColumns(), 1);
        // One less than the box's height of 24, so a value copied from the box would be noticed.
        EXPECT_EQ (options.getStandardItemHeight(), 23);
        EXPECT_EQ (options.getItemThatMustBeVisible(), 7);
        EXPECT_EQ (options.getInitiallySelectedItemId(), 7);
    }
}

TEST (KelvoLookAndFeel, FontsAndColours)
{
    kelvo::LookAndFeel lf;
    // These are assertions that stop the test because the regular face is dereferenced further
    // down.
    ASSERT_NE (lf.monoRegular, nullptr);
    ASSERT_NE (lf.monoMedium, nullptr);
    ASSERT_NE (lf.sansSemiBold, nullptr);

    juce::Label label;
    label.setFont (juce::Font (17.0f));
    // The label keeps its own height and only the typeface is replaced. A combo box, in contrast,
    // gets a fixed height of 9.5.
    const auto font = lf.getLabelFont (label);
    EXPECT_FLOAT_EQ (font.getHeight(), 17.0f);
    EXPECT_EQ (font.getTypefaceName(), lf.monoRegular->getName());

    juce::ComboBox box;
    EXPECT_FLOAT_EQ (lf.getComboBoxFont (box).getHeight(), 9.5f);
    EXPECT_EQ (lf.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xffe9a13b));
    EXPECT_EQ (lf.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff0a0b0c));
    EXPECT_EQ (lf.findColour (juce::PopupMenu::highlightedTextColourId), juce::Colour (0xff0f1011));
}
