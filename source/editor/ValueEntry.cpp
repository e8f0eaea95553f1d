/*
 * Lets the user set a parameter exactly, by typing into one reused text editor or by picking from
 * a menu. Opening first hides any open editor, then branches on the parameter's type; both routes
 * end in the same undoable gesture. While text is typed, the outline is coloured by the same
 * parser that Return uses, so red text is just the text that Return refuses. The committed
 * callback runs for typed values, not for menu choices.
 */
#include "editor/ValueEntry.h"

#include "editor/ScreenReadout.h"

#include <cmath>

namespace
{
// openEditor centres the box by subtracting 32 and 9, half of this width and height, so those
// numbers must change along with these.
constexpr int entryWidth = 64;
constexpr int entryHeight = 18;
constexpr int maximumTitleLength = 80;
} // namespace

// The content, state and undo manager are kept by reference and must outlive this object; the
// destructor still uses the content.
ValueEntry::ValueEntry (juce::Component& contentToUse, juce::AudioProcessorValueTreeState& stateToUse,
                        juce::UndoManager& undo, Style styleToUse,
                        std::function<void (const juce::String&)> onCommittedToUse)
    : content (contentToUse)
    , state (stateToUse)
    , undoManager (undo)
    , style (std::move (styleToUse))
    , onCommitted (std::move (onCommittedToUse))
{
    valueEditor.setMultiLine (false);
    valueEditor.setFont (style.font);
    valueEditor.setJustification (juce::Justification::centred);
    valueEditor.setBorder (juce::BorderSize<int> (1));
    valueEditor.setIndents (3, 1);
    valueEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff1c2022));
    valueEditor.setColour (juce::TextEditor::textColourId, juce::Colour (0xffeddfca));
    valueEditor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff554026));
    valueEditor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xfffff3df));
    valueEditor.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xffe9a13b));

    // The editor is a member: its callbacks cannot outlive this object or the content.
    valueEditor.onTextChange = [this] { updateOutline(); };
    valueEditor.onReturnKey = [this] { commit(); };
    valueEditor.onEscapeKey = [this]
    {
        close();
        returnFocus();
    };
    // Focus is not handed back here, unlike after Return or Escape: it has already gone elsewhere,
    // and taking it back would undo the user's click.
    valueEditor.onFocusLost = [this] { close(); };

    valueEditor.setVisible (false);
    content.addChildComponent (valueEditor);
}

ValueEntry::~ValueEntry()
{
    content.removeChildComponent (&valueEditor);
}

void ValueEntry::open (juce::RangedAudioParameter& parameter, juce::Component& control)
{
    close();

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
        showChoiceMenu (*choice, control);
    else
        openEditor (parameter, control);
}

// Only hides the editor and does nothing if it is hidden already, so a focus loss that follows
// Return or Escape has no effect. The targets stay set, which returnFocus relies on when it is
// called afterwards.
void ValueEntry::close()
{
    if (valueEditor.isVisible())
        valueEditor.setVisible (false);
}

juce::PopupMenu ValueEntry::createChoiceMenu (const juce::AudioParameterChoice& parameter) const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (style.menuLook);

    // Item IDs start at 1 because JUCE reports 0 for a menu dismissed without a choice.
    // chooseValue takes the 1 off again, so the third choice has ID 3 and sets index 2.
    for (int i = 0; i < parameter.choices.size(); ++i)
        menu.addItem (i + 1, parameter.choices[i], true, i == parameter.getIndex());

    return menu;
}

void ValueEntry::showChoiceMenu (juce::AudioParameterChoice& parameter, juce::Component& control)
{
    // The menu answers later, when this object may be gone, hence the weak reference. The
    // parameter is captured by plain reference and must still exist then.
    const juce::WeakReference<ValueEntry> safeThis (this);

    createChoiceMenu (parameter).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&control),
                                                [safeThis, &parameter] (int result)
                                                {
                                                    if (auto* entry = safeThis.get())
                                                        entry->chooseValue (parameter, result);
                                                });
}

void ValueEntry::chooseValue (juce::RangedAudioParameter& parameter, int menuResult)
{
    if (menuResult < 1)
        return;

    setAsUndoableGesture (parameter, parameter.convertTo0to1 ((float) (menuResult - 1)), "Choose value");
}

void ValueEntry::openEditor (juce::RangedAudioParameter& parameter, juce::Component& control)
{
    // Both targets must be set before updateOutline runs below, since without a parameter it marks
    // any text as invalid.
    valueEntryTarget = &control;
    targetParameter = &parameter;

    valueEditor.setComponentID ("value-entry-" + parameter.getParameterID());
    valueEditor.setTitle (parameter.getName (maximumTitleLength) + " value");

    // A control's bounds are relative to its parent, so the parent is the component to convert
    // from.
    const auto area = content.getLocalArea (control.getParentComponent(), control.getBounds());
    const auto centre = area.getPosition() + juce::Point<int> (area.getWidth() / 2, area.getHeight() / 2);
    const auto width = juce::jmin (entryWidth, content.getWidth());
    const auto height = juce::jmin (entryHeight, content.getHeight());
    // Keeps the box inside the content: in a content 400 wide, a control centred at 390 asks for
    // 358 and gets 336. The inner jmax keeps the upper limit from going negative when the content
    // is smaller than the box.
    valueEditor.setBounds (juce::jlimit (0, juce::jmax (0, content.getWidth() - entryWidth), centre.x - 32),
                           juce::jlimit (0, juce::jmax (0, content.getHeight() - entryHeight), centre.y - 9),
                           width, height);

    // getValue is normalised, while formatValue expects the plain value.
    const auto plainValue = parameter.convertFrom0to1 (parameter.getValue());
    valueEditor.setText (screen::formatValue (parameter.getParameterID(), plainValue),
                         juce::dontSendNotification);
    // Setting the text without notification skips onTextChange, so the outline left by the
    // previous entry has to be refreshed here.
    updateOutline();

    // The editor must be visible before it can take the keyboard focus. Selecting everything lets
    // the first typed character replace the old value.
    valueEditor.setVisible (true);
    valueEditor.toFront (false);
    valueEditor.grabKeyboardFocus();
    valueEditor.selectAll();
}

void ValueEntry::updateOutline()
{
    const auto valid = targetParameter != nullptr &&
                       !std::isnan (screen::parseValueText (*targetParameter, valueEditor.getText()));
    const auto colour = juce::Colour (valid ? validOutline : invalidOutline);

    valueEditor.setColour (juce::TextEditor::outlineColourId, colour);
    valueEditor.setColour (juce::TextEditor::focusedOutlineColourId, colour);
    valueEditor.repaint();
}

void ValueEntry::commit()
{
    if (targetParameter == nullptr)
        return;

    const auto value = screen::parseValueText (*targetParameter, valueEditor.getText());

    // Text that does not parse leaves the editor open with its red outline, so it can be
    // corrected.
    if (std::isnan (value))
        return;

    auto& parameter = *targetParameter;
    setAsUndoableGesture (parameter, value, "Enter value");

    if (onCommitted != nullptr)
        onCommitted (parameter.getParameterID());

    close();
    returnFocus();
}

void ValueEntry::returnFocus()
{
    // The pointer becomes null if the control was deleted while the editor was open, and a control
    // that is not on screen cannot take focus.
    if (auto* target = valueEntryTarget.getComponent(); target != nullptr && target->isShowing())
        target->grabKeyboardFocus();
}

void ValueEntry::setAsUndoableGesture (juce::RangedAudioParameter& parameter, float normalisedValue,
                                       const juce::String& transactionName)
{
    // A new transaction keeps this change out of the undo step before it. The gesture pair tells
    // the host that the change is one complete user edit.
    undoManager.beginNewTransaction (transactionName);
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();

    // The tree takes parameter values on a timer; taking them now records this one in its own
    // transaction rather than in whatever transaction is open when the timer runs.
    state.copyState();
    // Ends the named step, so that later changes do not join it and get undone together with this
    // value.
    undoManager.beginNewTransaction();
}
