#include "editor/KelvoContent.h"

#include "editor/ScreenReadout.h"
#include "editor/TooltipTexts.h"
#include "processor/DelayProcessor.h"
#include "processor/ParameterIds.h"
#include "state/PresetFile.h"
#include "theme/Palette.h"

#include <cmath>

namespace
{
using namespace kelvo;

constexpr juce::uint32 toggleOnColour = 0xffe9a13b;
constexpr juce::uint32 lockOnColour = 0xffffc96a;
constexpr float labelHeight = 10.0f;

float rawValue (const juce::AudioProcessorValueTreeState& state, const char* parameterId, float fallback)
{
    const auto* value = state.getRawParameterValue (parameterId);
    return value != nullptr ? value->load() : fallback;
}

void place (juce::Component& component, juce::Rectangle<int> bounds, const layout::Nudge& nudge = {})
{
    component.setBounds (bounds);

    if (nudge.isSet())
        component.setTransform (nudge.transform());
}
} // namespace

KelvoContent::KelvoContent (DelayProcessor& processorToUse)
    : processor (processorToUse)
    , state (processorToUse.presetState)
    , lastTickTime (juce::Time::getMillisecondCounterHiRes())
    , valueEntry (*this, processorToUse.presetState, processorToUse.undoManager,
                  { LookAndFeel::fontOf (mainLook.monoRegular, 10.5f), &comboLook },
                  [this] (const juce::String& parameterId)
                  { setScreenParameter (screen::screenNameFor (parameterId)); })
    , dialogs (processorToUse, *this, [this] { refreshPresetList (processor.presetState.getPresetName()); })
{
    auto& undoManager = processor.undoManager;

    timeKnob = std::make_unique<standin::UserSlider>();
    lockTimeHandle = std::make_unique<standin::LockTimeHandle>();
    inputTrim = std::make_unique<standin::UserSlider>();
    syncSwitch = std::make_unique<juce::ToggleButton> ("SYNC");
    sourceSwitch = std::make_unique<juce::ToggleButton> ("EXT");
    bypassChip = std::make_unique<juce::ToggleButton> ("Power");
    filterModeSwitch = std::make_unique<juce::ComboBox> ("filterType");

    visualizer.setInterceptsMouseClicks (false, false);
    filterCurve.setInterceptsMouseClicks (false, false);

    setLookAndFeel (&mainLook);
    addMouseListener (this, true);

    for (size_t i = 0; i < knobs.size(); ++i)
        bindKnob (knobs[i], layout::knobs[i]);

    knobs[2].getProperties().set ("vantrelCentreZero", true);

    inputTrim->setComponentID (id::inGain);
    inputTrim->setName ("Input gain");
    inputTrim->setSliderStyle (juce::Slider::LinearVertical);
    inputTrim->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    if (auto* parameter = state.getParameter (id::inGain))
        sliderAttachments.push_back (
            std::make_unique<juce::SliderParameterAttachment> (*parameter, *inputTrim, &undoManager));

    envelopeSlider.setName (id::filterEnv);
    envelopeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    envelopeSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    envelopeSlider.getProperties().set (screen::property, id::filterEnv);
    envelopeSlider.onUserChange = [this] (double) { setScreenParameter (id::filterEnv); };
    if (auto* parameter = state.getParameter (id::filterEnv))
        sliderAttachments.push_back (
            std::make_unique<juce::SliderParameterAttachment> (*parameter, envelopeSlider, &undoManager));

    bindButton (lockButton, id::lock, juce::Colour (lockOnColour));

    lockTimeHandle->setComponentID (id::lockTimeOffset);
    lockTimeHandle->setTitle ("Locked loop time");
    lockTimeHandle->setWantsKeyboardFocus (true);
    lockTimeHandle->setTooltip (tooltips::textFor ("lockTimeOffset"));
    lockTimeHandle->getProperties().set (screen::property, id::lockTimeOffset);
    lockTimeHandle->onChange = [this] (float) { setScreenParameter (id::lockTimeOffset); };
    lockTimeHandle->active = rawValue (state, id::lock, 0.0f) > 0.5f;

    bindButton (muteToggle, id::srcMute, juce::Colour (toggleOnColour));
    bindButton (pingPongToggle, id::pingPong, juce::Colour (toggleOnColour));

    jitterToggle.addAndMakeVisible (jitterInner);
    jitterInner.setBounds (0, 0, layout::jitterToggle.getWidth(), layout::jitterToggle.getHeight());
    jitterInner.setComponentID (id::lockJitter);
    bindButton (jitterInner, id::lockJitter, juce::Colour (toggleOnColour));

    bindButton (*bypassChip, id::bypass, juce::Colour (toggleOnColour));
    bypassChip->setWantsKeyboardFocus (true);
    bypassChip->setTitle ("Power");

    bindButton (*sourceSwitch, id::scSource, juce::Colour (toggleOnColour));
    sourceSwitch->setWantsKeyboardFocus (true);
    sourceSwitch->setMouseCursor (juce::MouseCursor::PointingHandCursor);

    filterModeSwitch->addItemList ({ "HP", "LP", "NH" }, 1);
    filterModeSwitch->setTitle ("Filter mode");
    filterModeSwitch->setDescription ("High-pass, low-pass or notch. Use up and down arrows to select.");
    filterModeSwitch->setWantsKeyboardFocus (true);
    filterModeSwitch->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    if (auto* parameter = state.getParameter (id::filterType))
        comboAttachments.push_back (std::make_unique<juce::ComboBoxParameterAttachment> (
            *parameter, *filterModeSwitch, &undoManager));

    timeKnob->setName ("time");
    timeKnob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    timeKnob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    timeKnob->getProperties().set (screen::property, screen::timeName);
    timeKnob->onUserChange = [this] (double) { setScreenParameter (screen::timeName); };
    timeKnob->onContextRequest = [this]
    {
        const auto synced = rawValue (state, id::sync, 0.0f) > 0.5f;
        openValueEntry (synced ? id::division : id::delayMs, *timeKnob);
    };
    if (auto* parameter = state.getParameter (id::delayMs))
        sliderAttachments.push_back (
            std::make_unique<juce::SliderParameterAttachment> (*parameter, *timeKnob, &undoManager));

    bindButton (*syncSwitch, id::sync, juce::Colour (toggleOnColour));
    syncSwitch->setWantsKeyboardFocus (true);
    syncSwitch->setMouseCursor (juce::MouseCursor::PointingHandCursor);

    undoButton.onClick = [this] { undo(); };
    saveButton.onClick = [this] { dialogs.openSaveWindow(); };
    undoButton.setTooltip ({});
    saveButton.setTooltip ({});
    comboLook.roundLeftChip = false;

    presetCombo.setTextWhenNothingSelected (PresetState::defaultPresetName);
    presetCombo.setLookAndFeel (&comboLook);
    presetCombo.onChange = [this] { presetChosen(); };
    refreshPresetList (processor.presetState.getPresetName());

    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i].onContextRequest = [this, i] { openValueEntry (layout::knobs[i].parameterId, knobs[i]); };
    envelopeSlider.onContextRequest = [this] { openValueEntry (id::filterEnv, envelopeSlider); };

    createLabels();
    setTooltips();
    addChildrenInStackingOrder();

    visualizerRefresh =
        std::make_unique<juce::VBlankAttachment> (&visualizer, [this] { visualizer.repaint(); });

    setSize (layout::designWidth, layout::designHeight);
    watch.build (*this, state);
    startTimerHz (timerHz);
}

KelvoContent::~KelvoContent()
{
    stopTimer();
    dialogs.closeAllDialogs();
    valueEntry.close();

    for (auto& knob : knobs)
        knob.setLookAndFeel (nullptr);

    presetCombo.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);

    sliderAttachments.clear();
    buttonAttachments.clear();
    comboAttachments.clear();
}

void KelvoContent::bindKnob (standin::UserSlider& slider, const layout::Knob& knob)
{
    const juce::String parameterId (knob.parameterId);

    slider.setName (parameterId);
    slider.getProperties().set (screen::property, parameterId);
    slider.onUserChange = [this, parameterId] (double) { setScreenParameter (parameterId); };
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (knob.fillColour));
    slider.setLookAndFeel (knob.look == layout::KnobLook::blue ? &gainKnobLook : &knobLook);

    if (auto* parameter = state.getParameter (parameterId))
        sliderAttachments.push_back (
            std::make_unique<juce::SliderParameterAttachment> (*parameter, slider, &processor.undoManager));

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
        label->setInterceptsMouseClicks (false, false);
        label->setBorderSize ({});
        label->setBounds (bounds);
    }
}

void KelvoContent::setTooltips()
{
    lockButton.setTooltip (tooltips::textFor ("freeze"));
    knob (id::lockSat).setTooltip (tooltips::textFor ("sat"));
    knob (id::lockRing).setTooltip (tooltips::textFor ("ring"));
    jitterInner.setTooltip (tooltips::textFor ("jitter"));
    knob (id::scDuck).setTooltip (tooltips::textFor ("duck"));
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
    g.setGradientFill (juce::ColourGradient::vertical (palette::panelTop.colour(), 0.0f,
                                                       palette::panelBottom.colour(), (float) getHeight()));
    g.fillAll();
}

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
    for (auto* child : getChildren())
        if (child->getName() == nameOrId || child->getComponentID() == nameOrId)
            return child;

    return nullptr;
}

void KelvoContent::mouseEnter (const juce::MouseEvent& e)
{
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

    return false;
}

void KelvoContent::setScreenParameter (const juce::String& name)
{
    screenParameter = name;
    refreshReadout();
}

void KelvoContent::refreshReadout()
{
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
    presetCombo.clear (juce::dontSendNotification);
    presetCombo.addItem (PresetState::defaultPresetName, PresetCombo::initItemId);
    presetCombo.addSeparator();

    presetFiles = processor.getPresetFiles();

    for (int i = 0; i < presetFiles.size(); ++i)
        presetCombo.addItem (preset::presetNameOf (presetFiles[i]), PresetCombo::firstPresetItemId + i);

    presetCombo.setText (currentName, juce::dontSendNotification);
}

void KelvoContent::presetChosen()
{
    const auto itemId = presetCombo.getSelectedId();
    const auto fileIndex = itemId - PresetCombo::firstPresetItemId;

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

void KelvoContent::tick (double nowMs)
{
    const auto mouseHeld = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();

    if (const auto chosen = watch.tick (screenParameter, mouseHeld, (juce::uint32) nowMs))
        screenParameter = *chosen;

    refreshReadout();

    if (const auto locked = rawValue (state, id::lock, 0.0f) > 0.5f; locked != lockTimeHandle->active)
    {
        lockTimeHandle->active = locked;
        lockTimeHandle->repaint();
    }

    if (const auto name = processor.presetState.getPresetName(); name != presetCombo.getText())
        presetCombo.setText (name, juce::dontSendNotification);

    stepEnvelope (nowMs);
    stepFilterCurve (nowMs);
    stepMeters();
}

void KelvoContent::stepEnvelope (double nowMs)
{
    const auto samples = processor.displayFeed.samplesProcessed.load();

    if (samples != lastSampleCount)
    {
        lastSampleCount = samples;
        lastSampleCountTime = nowMs;
    }

    const auto target = isRunning (nowMs) ? processor.displayFeed.envelopeActivity.load() : 0.0f;
    const auto dt = juce::jlimit (0.0, 0.1, (nowMs - lastTickTime) / 1000.0);
    lastTickTime = nowMs;

    const auto c = target > envelopeDisplay ? 0.7 : 0.18;
    const auto k = (float) std::pow (1.0 - c, dt * 30.0);
    envelopeDisplay += (1.0f - k) * (target - envelopeDisplay);

    if (envelopeDisplay < 0.002f)
        envelopeDisplay = 0.0f;

    if (std::abs (envelopeDisplay - envelopeSlider.activity) > 0.002f)
    {
        envelopeSlider.activity = envelopeDisplay;
        envelopeSlider.repaint();
    }
}

bool KelvoContent::isRunning (double nowMs) const
{
    return nowMs - lastSampleCountTime < stoppedAfterMs && lastSampleCount > 0;
}

void KelvoContent::stepFilterCurve (double nowMs)
{
    const auto* hz = state.getRawParameterValue (id::filterHz);
    const auto* resonance = state.getRawParameterValue (id::filterRes);
    const auto* type = state.getRawParameterValue (id::filterType);

    if (hz == nullptr || resonance == nullptr || type == nullptr)
        return;

    const auto frequency =
        isRunning (nowMs) && envelopeDisplay > 0.002f ? processor.displayFeed.cutoffHz.load() : hz->load();
    const auto res = resonance->load();
    const auto filterType = (int) type->load();

    if (frequency != curveFrequency || res != curveResonance || filterType != curveType)
    {
        curveFrequency = frequency;
        curveResonance = res;
        curveType = filterType;
        filterCurve.repaint();
    }
}

void KelvoContent::stepMeters()
{
    const auto peaks = processor.displayFeed.takePeaks();
    const auto anyPeak = std::any_of (peaks.begin(), peaks.end(), [] (float p) { return p > 0.0f; });

    // At rest (no signal, meters fallen back) the meter area is left alone.
    if (anyPeak || metersMoving)
        repaint (layout::meterArea);

    metersMoving = anyPeak;
}
