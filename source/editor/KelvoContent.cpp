/*
 * Builds the plugin's main panel, binds its controls to the processor's parameters and keeps the
 * display current from a timer. User input travels through attachments to the parameters, while
 * hover and edit callbacks choose which parameter the readout shows. Each timer tick goes the
 * other way, pulling parameter values, preset name, envelope and meter data from the processor
 * into the controls. The constructor must create each control before the tooltip, stacking and
 * layout steps, which dereference them, and it starts the timer last. Preset loads, undo and redo
 * finish by having the watch accept the new values.
 */
#include "editor/KelvoContent.h"

#include "controls/LedSocket.h"
#include "controls/TimeKnobLook.h"
#include "editor/ScreenReadout.h"
#include "editor/SharedArt.h"
#include "editor/TooltipTexts.h"
#include "processor/DelayProcessor.h"
#include "processor/ParameterIds.h"
#include "state/PresetFile.h"
#include "theme/Palette.h"
#include "theme/Resources.h"

#include <cmath>

namespace
{
using namespace kelvo;

constexpr juce::uint32 toggleOnColour = 0xffe9a13b;
constexpr juce::uint32 lockOnColour = 0xffffc96a;
constexpr juce::uint32 ledColour = 0xffffad36;
constexpr float labelHeight = 10.0f;

// Reads the parameter's current plain value, not a normalised one; an unknown id gives the
// fallback.
float rawValue (const juce::AudioProcessorValueTreeState& state, const char* parameterId, float fallback)
{
    const auto* value = state.getRawParameterValue (parameterId);
    return value != nullptr ? value->load() : fallback;
}

void place (juce::Component& component, juce::Rectangle<int> bounds, const layout::Nudge& nudge = {})
{
    component.setBounds (bounds);

    // Without a nudge the component's transform is left untouched rather than reset.
    if (nudge.isSet())
        component.setTransform (nudge.transform());
}
} // namespace

// Members initialise in declaration order, so `mainLook` has to be declared ahead of the members
// whose fonts are taken from it here.
KelvoContent::KelvoContent (DelayProcessor& processorToUse)
    : processor (processorToUse)
    , state (processorToUse.presetState)
    , envelopeSlider (LookAndFeel::fontOf (mainLook.monoRegular, labelHeight))
    , envelope (juce::Time::getMillisecondCounterHiRes())
    , visualizer (processorToUse, &mainLook)
    , filterCurve (processorToUse, &mainLook)
    , valueEntry (*this, processorToUse.presetState, processorToUse.undoManager,
                  { LookAndFeel::fontOf (mainLook.monoRegular, 10.5f), &comboLook },
                  [this] (const juce::String& parameterId)
                  { setScreenParameter (screen::screenNameFor (parameterId)); })
    , dialogs (processorToUse, *this, [this] { refreshPresetList (processor.presetState.getPresetName()); })
    , panel (*this, mainLook.monoRegular)
    , lastMeterTime (juce::Time::getMillisecondCounterHiRes())
{
    auto& undoManager = processor.undoManager;

    lockTimeHandle = std::make_unique<KelvoLockTimeHandle>();

    visualizer.setInterceptsMouseClicks (false, false);
    filterCurve.setInterceptsMouseClicks (false, false);

    setLookAndFeel (&mainLook);
    // The true also delivers events from nested children, which is how mouseEnter learns of
    // controls it doesn't own directly.
    addMouseListener (this, true);

    for (size_t i = 0; i < knobs.size(); ++i)
        bindKnob (knobs[i], layout::knobs[i]);

    // Chosen by position in layout::knobs, so reordering that table moves this setting to another
    // knob.
    knobs[2].getProperties().set ("vantrelCentreZero", true);

    inputTrim = std::make_unique<vantrel::InputTrimControl> (
        state, LookAndFeel::fontOf (mainLook.monoRegular, labelHeight));

    envelopeSlider.setCompact (true);
    envelopeSlider.setName (id::filterEnv);
    // This property is what mouseEnter looks for; a control without it, or without a parent
    // carrying it, leaves the readout alone on hover.
    envelopeSlider.getProperties().set (screen::property, id::filterEnv);
    envelopeSlider.onUserChange = [this] (double) { setScreenParameter (id::filterEnv); };
    if (auto* parameter = state.getParameter (id::filterEnv))
        sliderAttachments.push_back (
            std::make_unique<juce::SliderParameterAttachment> (*parameter, envelopeSlider, &undoManager));

    setUpToggles();

    if (auto* parameter = state.getParameter (id::lockTimeOffset))
        lockTimeHandle->attach (*parameter, &undoManager);
    lockTimeHandle->setComponentID (id::lockTimeOffset);
    lockTimeHandle->setTitle ("Locked loop time");
    lockTimeHandle->setWantsKeyboardFocus (true);
    lockTimeHandle->setTooltip (tooltips::textFor ("lockTimeOffset"));
    lockTimeHandle->getProperties().set (screen::property, id::lockTimeOffset);
    lockTimeHandle->onChange = [this] (float) { setScreenParameter (id::lockTimeOffset); };
    // Only the starting state; tick follows later changes of the lock parameter.
    lockTimeHandle->setActive (rawValue (state, id::lock, 0.0f) > 0.5f);

    bypassChip = std::make_unique<BypassChip> (mainLook);
    if (auto* parameter = state.getParameter (id::bypass))
        bypassChip->bindTo (*parameter, &undoManager);
    bypassChip->setWantsKeyboardFocus (true);
    bypassChip->setTitle ("Power");

    createSwitches();

    // The switches and the time knob take their parameters by reference: the layout always has
    // them (a missing one is a programming error, not a state a user can reach).
    timeKnob = createTimeKnob (state, &undoManager);
    jassert (timeKnob != nullptr);
    timeKnob->setName (screen::timeName);
    timeKnob->valueFont = LookAndFeel::fontOf (mainLook.monoRegular, labelHeight);
    timeKnob->onValueChange = [this] { setScreenParameter (screen::timeName); };
    // The knob passes the parameter it wants edited, so value entry opens on that one rather than
    // on a fixed id.
    timeKnob->onContextRequest = [this] (juce::RangedAudioParameter& parameter)
    { openValueEntry (parameter.getParameterID(), *timeKnob); };

    undoButton.setIcon (theme::outlineOf (theme::loadDrawable (theme::Graphic::undoArrow).get()), true);
    undoButton.setRoundedSides (true, false);
    saveButton.setIcon (theme::outlineOf (theme::loadDrawable (theme::Graphic::save).get()), true);
    undoButton.onClick = [this] { undo(); };
    saveButton.onClick = [this] { dialogs.openSaveWindow(); };
    undoButton.setTooltip ({});
    saveButton.setTooltip ({});
    comboLook.roundLeftChip = false;

    presetCombo.setTextWhenNothingSelected (PresetState::defaultPresetName);
    presetCombo.setLookAndFeel (&comboLook);
    presetCombo.onChange = [this] { presetChosen(); };
    refreshPresetList (processor.presetState.getPresetName());

    // The index is captured so the callback finds both the knob and its parameter id in the
    // matching table row.
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i].onContextRequest = [this, i] { openValueEntry (layout::knobs[i].parameterId, knobs[i]); };
    envelopeSlider.onContextRequest = [this] { openValueEntry (id::filterEnv, envelopeSlider); };

    createLabels();
    setTooltips();
    addChildrenInStackingOrder();

    // The visualizer repaints on each display refresh, apart from the timer that drives everything
    // else.
    visualizerRefresh =
        std::make_unique<juce::VBlankAttachment> (&visualizer, [this] { visualizer.repaint(); });

    // Calls resized(), which dereferences the controls held by pointer, so they must all exist by
    // now.
    setSize (layout::designWidth, layout::designHeight);
    watch.build (*this, state);
    // Started last, because a tick uses the watch, the lock handle, the preset box and the meters.
    startTimerHz (timerHz);
}

KelvoContent::~KelvoContent()
{
    // Stops ticks before anything they touch is taken down. Dialogs and value entry are closed
    // next, as they were given references to this component.
    stopTimer();
    dialogs.closeAllDialogs();
    valueEntry.close();

    // These controls have looks of their own, which clearing the parent's look would not reach.
    // JUCE expects no component to still use a look when that look is destroyed.
    for (auto& knob : knobs)
        knob.setLookAndFeel (nullptr);

    presetCombo.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);

    // Attachments refer to their sliders and buttons, so they go first, whatever order the members
    // are declared in.
    sliderAttachments.clear();
    buttonAttachments.clear();
}

void KelvoContent::setUpToggles()
{
    const auto font = LookAndFeel::fontOf (mainLook.monoRegular, labelHeight);
    const auto drawLed = [] (juce::Graphics& g, juce::Point<float> centre, float level)
    { drawLedSocket (g, centre, level, juce::Colour (ledColour)); };
    // A function rather than one shared drawable, so each toggle is given a freshly loaded body.
    const auto body = [] { return theme::loadDrawable (theme::Graphic::toggleBody); };

    lockButton.setLabelFont (font);
    lockButton.setImages (lockArtwork(), {});
    bindButton (lockButton, id::lock, juce::Colour (lockOnColour));

    // The jitter toggle sits inside a wrapper: styling and binding go to the inner button, while
    // stacking and layout use the wrapper.
    auto& jitter = jitterToggle.getToggle();

    for (auto* toggle : { &muteToggle, &pingPongToggle, &jitter })
    {
        toggle->setLabelFont (font);
        toggle->drawLed = drawLed;
    }

    muteToggle.setArtwork (body(), theme::loadDrawable (theme::Graphic::toggleMuteLabel));
    pingPongToggle.setArtwork (body(), theme::loadDrawable (theme::Graphic::togglePingLabel));
    jitter.setArtwork (body(), nullptr);
    jitter.setComponentID (id::lockJitter);

    bindButton (muteToggle, id::srcMute, juce::Colour (toggleOnColour));
    bindButton (pingPongToggle, id::pingPong, juce::Colour (toggleOnColour));
    bindButton (jitter, id::lockJitter, juce::Colour (toggleOnColour));
}

void KelvoContent::createSwitches()
{
    auto& undoManager = processor.undoManager;
    const auto font = LookAndFeel::fontOf (mainLook.monoRegular, labelHeight);
    // Dereferences the parameter without a check, so the id must exist in the state. The sync
    // switch passes true for `leftMeansOn` and has SYNC on the left; the source switch passes
    // false.
    const auto slideSwitch =
        [&] (const char* parameterId, const char* left, const char* right, bool leftMeansOn)
    {
        auto created = std::make_unique<ToggleSwitch> (
            *state.getParameter (parameterId), left, right,
            theme::loadSwitchDrawable (theme::Graphic::switchTrack),
            theme::loadSwitchDrawable (theme::Graphic::switchThumb), &undoManager, leftMeansOn);
        created->setLabelFont (font);
        return created;
    };

    sourceSwitch = slideSwitch (id::scSource, "INT", "EXT", false);
    syncSwitch = slideSwitch (id::sync, "SYNC", "MS", true);

    // The values 0, 1 and 2 match FilterResponse's highPass, lowPass and notch, so the switch and
    // the drawn curve agree.
    filterModeSwitch = ThreePositionSwitch::create (*state.getParameter (id::filterType), font,
                                                    { "HP", "LP", "NH" }, { 0, 1, 2 }, &undoManager);
    filterModeSwitch->setTitle ("Filter mode");
    filterModeSwitch->setDescription ("High-pass, low-pass or notch. Use up and down arrows to select.");
}

void KelvoContent::bindKnob (UserSlider& slider, const layout::Knob& knob)
{
    // A juce::String of its own, so the callbacks below can capture it by value and keep it after
    // this function returns.
    const juce::String parameterId (knob.parameterId);

    slider.setName (parameterId);
    slider.getProperties().set (screen::property, parameterId);
    slider.onUserChange = [this, parameterId] (double) { setScreenParameter (parameterId); };
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (knob.fillColour));
    slider.setLookAndFeel (knob.look == layout::KnobLook::blue ? &gainKnobLook : &knobLook);

    // With an unknown id the knob still gets its style and callbacks but moves no parameter.
    if (auto* parameter = state.getParameter (parameterId))
    {
        slider.setTitle (parameter->getName (64));
        sliderAttachments.push_back (
            std::make_unique<juce::SliderParameterAttachment> (*parameter, slider, &processor.undoManager));
    }

    // Set after the attachment, which installs the parameter's own text functions.
    if (knob.valueDecimals < 0)
        slider.textFromValueFunction = [parameterId] (double value)
        { return screen::formatValue (parameterId, value); };
    else
        slider.textFromValueFunction = [decimals = knob.valueDecimals] (double value)
        { return screen::withTrimmedDecimals (value, decimals); };
}

void KelvoContent::bindButton (juce::Button& button, const char* parameterId, juce::Colour onColour)
{
    // Set even when the parameter is missing, in which case the button has a colour but no
    // binding.
    button.setColour (juce::TextButton::buttonOnColourId, onColour);

    if (auto* parameter = state.getParameter (parameterId))
        buttonAttachments.push_back (
            std::make_unique<juce::ButtonParameterAttachment> (*parameter, button, &processor.undoManager));
}

void KelvoContent::createLabels()
{
    for (const auto& [text, bounds] : layout::sectionLabels())
    {
        auto* label = labels.add (std::make_unique<juce::Label> (text, text));
        label->setFont (LookAndFeel::fontOf (mainLook.monoRegular, labelHeight));
        label->setJustificationType (juce::Justification::centred);
        // The labels are stacked above the controls, so they must let clicks through to whatever
        // lies under them.
        label->setInterceptsMouseClicks (false, false);
        label->setBorderSize ({});
        // Placed once here; resized() doesn't move the labels.
        label->setBounds (bounds);
    }
}

void KelvoContent::setTooltips()
{
    lockButton.setTooltip (tooltips::textFor ("freeze"));
    knob (id::lockSat).setTooltip (tooltips::textFor ("sat"));
    knob (id::lockRing).setTooltip (tooltips::textFor ("ring"));
    jitterToggle.getToggle().setTooltip (tooltips::textFor ("jitter"));
    knob (id::scDuck).setTooltip (tooltips::textFor ("duck"));
    // The switch takes its text through a property, unlike the controls around it, which use
    // setTooltip.
    sourceSwitch->getProperties().set (tooltips::property, tooltips::textFor ("scSource"));
    envelopeSlider.setTooltip (tooltips::textFor ("filterEnv"));
    muteToggle.setTooltip (tooltips::textFor ("muteSource"));
    pingPongToggle.setTooltip ({});
}

// The children's stacking order, first at the back.
void KelvoContent::addChildrenInStackingOrder()
{
    for (auto& k : knobs)
        addAndMakeVisible (k);

    for (auto* child : std::initializer_list<juce::Component*>{
             inputTrim.get(), &envelopeSlider, &lockButton, lockTimeHandle.get(), &muteToggle,
             &pingPongToggle, &jitterToggle, bypassChip.get(), sourceSwitch.get(), &visualizer, &filterCurve,
             filterModeSwitch.get(), timeKnob.get(), syncSwitch.get(), &undoButton, &saveButton,
             &presetCombo })
        addAndMakeVisible (child);

    for (auto* label : labels)
        addAndMakeVisible (label);
}

void KelvoContent::resized()
{
    // Positions come from fixed design coordinates and ignore the component's current size, so any
    // scaling has to be applied from outside.
    for (size_t i = 0; i < knobs.size(); ++i)
        place (knobs[i], layout::knobs[i].bounds, layout::knobs[i].nudge);

    place (*inputTrim, layout::inputTrim);
    place (envelopeSlider, layout::envelopeSlider, layout::envelopeNudge);
    place (lockButton, layout::lockButton);
    place (*lockTimeHandle, layout::lockTimeHandle);
    place (muteToggle, layout::muteToggle, layout::muteNudge);
    place (pingPongToggle, layout::pingPongToggle);
    place (jitterToggle, layout::jitterToggle);
    place (*bypassChip, layout::bypassChip);
    place (*sourceSwitch, layout::sourceSwitch);
    place (visualizer, layout::visualizer);
    place (filterCurve, layout::filterCurve);
    place (*filterModeSwitch, layout::filterModeSwitch);
    place (*timeKnob, layout::timeKnob);
    place (*syncSwitch, layout::syncSwitch);
    place (undoButton, layout::undoButton);
    place (saveButton, layout::saveButton);
    place (presetCombo, layout::presetCombo);
}

void KelvoContent::paint (juce::Graphics& g)
{
    panel.paint (g);
}

// Finds a knob by its parameter id. An unknown id asserts in debug builds and otherwise returns
// the first knob, so callers must pass an id listed in layout::knobs.
juce::Slider& KelvoContent::knob (const juce::String& parameterId)
{
    for (size_t i = 0; i < knobs.size(); ++i)
        if (parameterId == layout::knobs[i].parameterId)
            return knobs[i];

    jassertfalse;
    return knobs.front();
}

juce::Component* KelvoContent::findChild (const juce::String& nameOrId) const
{
    // Looks at direct children only, back to front, and returns the first match; the jitter button
    // inside its wrapper is not found by its id.
    for (auto* child : getChildren())
        if (child->getName() == nameOrId || child->getComponentID() == nameOrId)
            return child;

    return nullptr;
}

void KelvoContent::mouseEnter (const juce::MouseEvent& e)
{
    // Walks up from the part under the mouse, so a control built of several children still reports
    // its own parameter. The nearest name wins, and without one the readout stays as it was.
    for (auto* component = e.eventComponent; component != nullptr && component != this;
         component = component->getParentComponent())
    {
        const auto name = component->getProperties()[screen::property].toString();

        if (name.isNotEmpty())
        {
            setScreenParameter (name);
            return;
        }
    }
}

bool KelvoContent::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto z = key.getKeyCode() == 'Z' || key.getKeyCode() == 'z';

    // Shift is excluded here so that Shift+Z reaches the redo test below. In JUCE the command
    // modifier is Ctrl on Windows and Linux.
    if (mods.isCommandDown() && z && !mods.isShiftDown())
    {
        undo();
        return true;
    }

    if (mods.isCommandDown() &&
        ((z && mods.isShiftDown()) || key.getKeyCode() == 'Y' || key.getKeyCode() == 'y'))
    {
        redo();
        return true;
    }

    // Returning false lets other key handlers see the key.
    return false;
}

void KelvoContent::setScreenParameter (const juce::String& name)
{
    screenParameter = name;
    refreshReadout();
}

void KelvoContent::refreshReadout()
{
    // When there is no text for the name, the previous readout stays on screen.
    if (const auto text = screen::readoutText (screenParameter, processor))
        visualizer.setReadout (*text);
}

void KelvoContent::openValueEntry (const juce::String& parameterId, juce::Component& control)
{
    if (auto* parameter = state.getParameter (parameterId))
        valueEntry.open (*parameter, control);
}

void KelvoContent::refreshPresetList (const juce::String& currentName)
{
    // The list is rebuilt without notifications, since a change callback would run presetChosen
    // and load a preset.
    presetCombo.clear (juce::dontSendNotification);
    presetCombo.addItem (PresetState::defaultPresetName, PresetCombo::initItemId);
    presetCombo.addSeparator();

    presetFiles = processor.getPresetFiles();

    // Item ids encode the index into `presetFiles`: the third file gets firstPresetItemId + 2, and
    // presetChosen subtracts it again. The list and the box must therefore be refilled together.
    for (int i = 0; i < presetFiles.size(); ++i)
        presetCombo.addItem (preset::presetNameOf (presetFiles[i]), PresetCombo::firstPresetItemId + i);

    presetCombo.setText (currentName, juce::dontSendNotification);
}

void KelvoContent::prepareLayers (float physicalScale)
{
    panel.prepare (physicalScale);
    visualizer.prepareLayers (physicalScale);
    filterCurve.prepareLayers (physicalScale);
}

void KelvoContent::presetChosen()
{
    const auto itemId = presetCombo.getSelectedId();
    const auto fileIndex = itemId - PresetCombo::firstPresetItemId;

    // An id that is neither the init item nor a listed file, such as 0 for no selection, loads
    // nothing. The message appears only when loading a listed file fails.
    if (itemId == PresetCombo::initItemId)
        processor.initialisePreset();
    else if (juce::isPositiveAndBelow (fileIndex, presetFiles.size()) &&
             !processor.loadPreset (presetFiles[fileIndex]))
        dialogs.showPresetMessage (preset::loadMessage);

    watch.acceptCurrentValues();
}

void KelvoContent::undo()
{
    {
        // The lock covers only the undo itself and is released before the watch reads the values;
        // redo does the same.
        const juce::ScopedLock sl (processor.presetState.stateLock);
        processor.undoManager.undo();
    }
    watch.acceptCurrentValues();
}

void KelvoContent::redo()
{
    {
        const juce::ScopedLock sl (processor.presetState.stateLock);
        processor.undoManager.redo();
    }
    watch.acceptCurrentValues();
}

void KelvoContent::timerCallback()
{
    tick (juce::Time::getMillisecondCounterHiRes());
}

// `nowMs` must come from the same millisecond counter as in the constructor, because the envelope
// and meter times are differences from values stored there.
void KelvoContent::tick (double nowMs)
{
    const auto mouseHeld = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();

    // The watch may pick another parameter for the readout, so this runs before the refresh below.
    if (const auto chosen = watch.tick (screenParameter, mouseHeld, (juce::uint32) nowMs))
        screenParameter = *chosen;

    // Refreshed even when the parameter stays the same, so the text follows values changed by the
    // host or by automation.
    refreshReadout();

    // Compared first, so the handle is repainted only when the lock switches over.
    if (const auto locked = rawValue (state, id::lock, 0.0f) > 0.5f; locked != lockTimeHandle->isActive())
    {
        lockTimeHandle->setActive (locked);
        lockTimeHandle->repaint();
    }

    // Catches name changes made outside this box. No notification is sent, as that would load the
    // preset again.
    if (const auto name = processor.presetState.getPresetName(); name != presetCombo.getText())
        presetCombo.setText (name, juce::dontSendNotification);

    stepEnvelope (nowMs);
    stepMeters (nowMs);
}

void KelvoContent::stepEnvelope (double nowMs)
{
    const auto& feed = processor.displayFeed;
    // Must come before the two reads below, which use the running state and activity this call
    // updates.
    envelope.tick (feed.samplesProcessed.load(), feed.envelopeActivity.load(), nowMs);

    // Small differences are not passed on, which spares the slider needless updates while the
    // level settles.
    if (std::abs (envelope.activity() - envelopeSlider.appearance.activity) > 0.002f)
        envelopeSlider.setActivity (envelope.activity());

    // Called on every tick; the curve itself decides whether anything changed enough to repaint.
    filterCurve.followFrequency (
        envelope.curveFrequency (rawValue (state, id::filterHz, 0.0f), feed.cutoffHz.load()));
}

namespace
{
bool sameMeters (const meter::StereoChannels& a, const meter::StereoChannels& b)
{
    const auto same = [] (const meter::MeterChannel& x, const meter::MeterChannel& y) {
        // Exact float comparison is intended: any movement at all, including the hold and clip
        // times, counts as a change.
        return x.level == y.level && x.peak == y.peak && x.holdTime == y.holdTime && x.clipTime == y.clipTime;
    };
    return same (a[0], b[0]) && same (a[1], b[1]);
}
} // namespace

void KelvoContent::stepMeters (double nowMs)
{
    // The pair holds copies, so the old values survive the advance and can be compared afterwards.
    const auto before = std::pair (panel.inputMeter.getChannels(), panel.outputMeter.getChannels());
    // Elapsed time is passed in seconds, so meter motion follows real time rather than the number
    // of ticks: 33 ms between ticks gives 0.033.
    panel.advanceMeters (processor.displayFeed.takePeaks(), (nowMs - lastMeterTime) / 1000.0);
    lastMeterTime = nowMs;

    // Only a meter that moved is repainted, and only where its lit segments, marker and lamp
    // can be: the output-gain knob and the trim between and beside them repaint themselves.
    if (!sameMeters (before.first, panel.inputMeter.getChannels()))
        repaint (panel.inputMeter.getLiveArea());
    if (!sameMeters (before.second, panel.outputMeter.getChannels()))
        repaint (panel.outputMeter.getLiveArea());
}
