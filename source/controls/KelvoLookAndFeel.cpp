/*
 * Gives the editor's standard widgets their colours and fonts and paints its toggles, combo boxes
 * and rotary knobs. The constructor loads the typefaces and registers the colour table; the other
 * methods build their fonts through fontOf and take colours from the palette or the widget.
 * Geometry is worked out afresh on each paint. A combo box's text and chevron are placed by
 * separate methods whose pixel offsets must agree.
 */
#include "controls/KelvoLookAndFeel.h"

#include "controls/DrawingRoutines.h"
#include "theme/Palette.h"
#include "theme/Resources.h"

namespace kelvo
{
LookAndFeel::LookAndFeel()
    : monoRegular (theme::createTypeface (theme::Font::monoRegular))
    , monoMedium (theme::createTypeface (theme::Font::monoMedium))
    , sansSemiBold (theme::createTypeface (theme::Font::sansSemiBold))
{
    // Text in the default sans-serif font then uses this typeface; if it could not be loaded, the
    // framework's default stays.
    if (monoRegular != nullptr)
        setDefaultSansSerifTypeface (monoRegular);

    const std::initializer_list<std::pair<int, palette::Swatch>> standardColours{
        { juce::Label::textColourId, palette::textSecondary },
        { juce::Slider::textBoxTextColourId, palette::textPrimary },
        { juce::ComboBox::backgroundColourId, palette::panel },
        { juce::ComboBox::textColourId, palette::textSecondary },
        { juce::ComboBox::outlineColourId, palette::outline },
        { juce::ComboBox::arrowColourId, palette::textSecondary },
        { juce::PopupMenu::backgroundColourId, palette::panel },
        { juce::PopupMenu::textColourId, palette::textPrimary },
        { juce::PopupMenu::highlightedBackgroundColourId, palette::accent },
        { juce::PopupMenu::highlightedTextColourId, palette::windowFill },
        { juce::TooltipWindow::backgroundColourId, palette::panel },
        { juce::TooltipWindow::textColourId, palette::textPrimary },
        { juce::AlertWindow::backgroundColourId, palette::panel },
        { juce::AlertWindow::textColourId, palette::textPrimary },
        { juce::AlertWindow::outlineColourId, palette::outline },
        { juce::TextEditor::backgroundColourId, palette::screenBackground },
        { juce::TextEditor::textColourId, palette::textPrimary },
        { juce::TextEditor::outlineColourId, palette::outline },
        { juce::TextEditor::focusedOutlineColourId, palette::accent },
        { juce::TextButton::buttonColourId, palette::panel },
        { juce::TextButton::textColourOffId, palette::textPrimary },
    };

    // These are fallbacks: a colour set on a component itself takes precedence in findColour.
    for (const auto& [id, swatch] : standardColours)
        setColour (id, swatch);
}

juce::Font LookAndFeel::fontOf (const juce::Typeface::Ptr& typeface, float height)
{
    return typeface != nullptr ? juce::Font (typeface).withHeight (height) : juce::Font (height);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    // The half-pixel inset keeps the one-pixel outline, which straddles the edge, inside the
    // button: 40 x 16 gives an area of 39 x 15 and a corner of 7.5. An empty button gives size 0,
    // not a negative one.
    const auto area = juce::Rectangle<float> (0.5f, 0.5f, juce::jmax ((float) button.getWidth() - 1.0f, 0.0f),
                                              juce::jmax ((float) button.getHeight() - 1.0f, 0.0f));
    const auto corner = area.getHeight() * 0.5f;
    const auto on = button.getToggleState();
    // The constructor's table has no entry for this id, so unless it is set elsewhere the colour
    // comes from the base class's scheme.
    const auto onColour = button.findColour (juce::TextButton::buttonOnColourId);

    g.setColour (on ? onColour : palette::panel.colour());
    g.fillRoundedRectangle (area, corner);

    g.setColour (on ? onColour : highlighted ? palette::textSecondary.colour() : palette::outline.colour());
    g.drawRoundedRectangle (area, corner, 1.0f);

    g.setColour (on ? palette::windowFill.colour() : palette::textSecondary.colour());
    g.setFont (fontOf (monoMedium, juce::jmin (0.62f * area.getHeight(), 10.0f)));
    g.drawText (button.getButtonText(), area, juce::Justification::centred, true);
}

void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                juce::ComboBox& box)
{
    const auto area = juce::Rectangle<float> (0.5f, 0.5f, juce::jmax ((float) width - 1.0f, 0.0f),
                                              juce::jmax ((float) height - 1.0f, 0.0f));
    const auto corner = area.getHeight() * 0.5f;

    g.setColour (palette::panel);
    g.fillRoundedRectangle (area, corner);

    // Passing true also counts child components, such as the text label that covers most of the
    // box.
    g.setColour (box.isMouseOver (true) ? palette::textSecondary : palette::outline);
    g.drawRoundedRectangle (area, corner, 1.0f);

    const auto ax = (float) width - 11.0f, my = (float) height * 0.5f;
    juce::Path chevron;
    chevron.startNewSubPath (ax - 3.0f, my - 1.6f);
    chevron.lineTo (ax, my + 1.9f);
    chevron.lineTo (ax + 3.0f, my - 1.6f);
    g.setColour (palette::textSecondary);
    g.strokePath (chevron, roundedStroke (1.3f));
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return fontOf (monoRegular, 9.5f);
}

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Leaves 14 pixels free on the right for the chevron: in a box 100 wide the label ends at x
    // 86, where the left arm drawn by drawComboBox begins. Change the two together.
    label.setBounds (8, 0, box.getWidth() - 22, box.getHeight());
    label.setFont (getComboBoxFont (box));
}

juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    // Only the height of the label's own font is kept; its typeface and style are replaced.
    return fontOf (monoRegular, label.getFont().getHeight());
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float startAngle, float endAngle, juce::Slider& slider)
{
    const auto w = (float) juce::jmax (width - 6, 0), h = (float) juce::jmax (height - 6, 0);
    const auto r0 = juce::jmin (w, h) * 0.5f;
    const auto cx = (float) x + 3.0f + w / 2.0f, cy = (float) y + 3.0f + h / 2.0f;

    const auto lineWidth = juce::jmax (r0 * 0.12f, 2.2f);
    const auto arcRadius = r0 - lineWidth / 2.0f;

    if (arcRadius > 0.0f)
    {
        juce::Path track;
        track.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, startAngle, endAngle, true);
        g.setColour (palette::knobGreyLight);
        g.strokePath (track, roundedStroke (lineWidth));

        juce::Path value;
        value.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, startAngle,
                             startAngle + sliderPos * (endAngle - startAngle), true);
        g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
        g.strokePath (value, roundedStroke (lineWidth));
    }

    // Leaves a gap of 0.4 line widths between the arc's inner edge and the body; the 60 x 60 knob
    // gets a body radius of about 22.5. With r0 at 3 or less nothing remains, and neither body nor
    // text is drawn.
    const auto rb = arcRadius - 0.9f * lineWidth;
    if (rb <= 0.0f)
        return;

    const juce::Rectangle<float> body (cx - rb, cy - rb, 2.0f * rb, 2.0f * rb);
    g.setGradientFill (juce::ColourGradient (palette::knobGreyDark.colour().brighter (0.12f), cx - 0.4f * rb,
                                             cy - 0.5f * rb, palette::knobGreyMid.colour().darker (0.25f),
                                             cx + 0.6f * rb, cy + 0.8f * rb, true));
    g.fillEllipse (body);
    g.setColour (palette::inkDeep);
    g.drawEllipse (body, 1.0f);

    g.setColour (palette::textPrimary);
    // About 12.4 for the 60 x 60 knob; the limits take over below a body radius of 16.4 and above
    // 23.6.
    g.setFont (fontOf (monoRegular, juce::jlimit (9.0f, 13.0f, 0.55f * rb)));
    g.drawText (slider.getTextFromValue (slider.getValue()), body, juce::Justification::centred, true);
}
} // namespace kelvo
