/*
 * Shows one message in a window that grows with its text. The constructor measures the wrapped
 * message and derives the window height from it; paint lays the same text out again with the same
 * font and width, so the lines break as measured. The shared frame functions supply the bands and
 * the button position. OK, Return and Escape end the modal state with 0.
 */
#include "editor/PresetMessageWindow.h"

#include "editor/PresetWindowFrame.h"

namespace kelvo
{
namespace
{
    constexpr float messageHeight = 12.0f;
    constexpr int margin = 20;

    // Used both for measuring and for drawing. A change to the font, spacing or wrapping made in
    // only one of the two places would let the text outgrow its window.
    juce::TextLayout layoutOf (const juce::String& message, float width)
    {
        juce::AttributedString text (message);
        text.setFont (juce::Font (messageHeight));
        text.setColour (juce::Colour (0xffbfc5c8));
        text.setWordWrap (juce::AttributedString::byWord);
        text.setLineSpacing (3.0f);

        juce::TextLayout layout;
        layout.createLayout (text, width);
        return layout;
    }

    void drawWarningSign (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
    {
        juce::Path sign;
        sign.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(),
                          area.getBottom());
        g.setColour (colour);
        g.strokePath (
            sign, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        const auto x = area.getCentreX();
        // The stroke and dot of the exclamation mark are fractions of the area's height: for a
        // sign 13 high at y 10, the stroke runs from about 14.9 to 18.8 and the dot starts at
        // 20.4.
        g.drawLine (x, area.getY() + area.getHeight() * 0.38f, x, area.getY() + area.getHeight() * 0.68f,
                    1.4f);
        g.fillEllipse (x - 0.9f, area.getBottom() - area.getHeight() * 0.2f, 1.8f, 1.8f);
    }
} // namespace

PresetMessageWindow::PresetMessageWindow (const juce::String& message, juce::Component* centreOn,
                                          const PresetDialogColours& colours)
    : juce::AlertWindow ("Preset", message, juce::MessageBoxIconType::WarningIcon, centreOn)
    , dialogLook (colours)
    , messageText (message)
{
    // The look is a member and is destroyed before the base class, so the destructor has to detach
    // it first.
    setLookAndFeel (&dialogLook);
    addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey));

    const auto width = presetwindow::width;
    const auto textHeight = (int) std::ceil (layoutOf (message, (float) (width - 2 * margin)).getHeight());
    // Title band, gap, text, gap, button band: 40 of text gives 34 + 18 + 40 + 18 + 52 = 162. Text
    // lower than 16 counts as 16, for a minimum of 138. messageArea subtracts the same bands and
    // gaps, so the two must change together.
    const auto height =
        presetwindow::titleBand + 18 + juce::jmax (textHeight, 16) + 18 + presetwindow::buttonBand;

    setSize (width, height);
    // setSize calls resized only when the size changes, while adding the button has let the base
    // class place it; this call puts it in its slot in either case.
    resized();

    if (centreOn != nullptr)
        centreAroundComponent (centreOn, width, height);
}

PresetMessageWindow::~PresetMessageWindow()
{
    setLookAndFeel (nullptr);
}

juce::Rectangle<float> PresetMessageWindow::messageArea() const
{
    return { (float) margin, (float) presetwindow::titleBand + 18.0f, (float) (getWidth() - 2 * margin),
             (float) (getHeight() - presetwindow::titleBand - presetwindow::buttonBand - 36) };
}

void PresetMessageWindow::resized()
{
    // Every text button goes to the right-most slot, which works because the window has just one.
    for (auto* child : getChildren())
        if (auto* ok = dynamic_cast<juce::TextButton*> (child))
            ok->setBounds (presetwindow::buttonBounds (getWidth(), getHeight(), 0));
}

bool PresetMessageWindow::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey || key == juce::KeyPress::returnKey)
    {
        exitModalState (0);
        return true;
    }

    return juce::AlertWindow::keyPressed (key);
}

void PresetMessageWindow::paint (juce::Graphics& g)
{
    const auto area = messageArea();
    const auto accent = dialogLook.accentColour;

    // The title starts at 38 to clear the warning sign, which covers 16 to 30 in the title band.
    presetwindow::paintFrame (g, getWidth(), getHeight(), getName(), 38,
                              [&] (juce::Graphics& inside)
                              {
                                  drawWarningSign (inside, { 16.0f, 10.0f, 14.0f, 13.0f }, accent);
                                  layoutOf (messageText, area.getWidth()).draw (inside, area);
                              });
}
} // namespace kelvo
