#pragma once

#include "controls/BarComboLookAndFeel.h"
#include "controls/BypassChip.h"
#include "controls/DualModeKnob.h"
#include "controls/EnvelopeSlider.h"
#include "controls/GraphiteKnobLookAndFeel.h"
#include "controls/IconButton.h"
#include "controls/InputTrimControl.h"
#include "controls/KelvoJitterToggle.h"
#include "controls/KelvoLockTimeHandle.h"
#include "controls/KelvoLookAndFeel.h"
#include "controls/LedToggle.h"
#include "controls/NaturalAmberLockButton.h"
#include "controls/ThreePositionSwitch.h"
#include "controls/ToggleSwitch.h"
#include "controls/UserSlider.h"
#include "editor/BufferVisualizer.h"
#include "editor/EditorLayout.h"
#include "editor/EnvelopeWatch.h"
#include "editor/FilterCurve.h"
#include "editor/PanelLayers.h"
#include "editor/PresetCombo.h"
#include "editor/PresetDialogs.h"
#include "editor/ScreenWatch.h"
#include "editor/ValueEntry.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

class DelayProcessor;

// The editor's one content component: every control, display and label on the 495 x 457 design
// canvas, bound to the processor's parameters with undo, and a 60 Hz timer that keeps the
// readout, the preset name, the lock-time handle, the envelope light, the filter curve and the
// meters in step with the processor. It reads the processor only through parameter values and
// the display feed.
class KelvoContent : public juce::Component, private juce::Timer
{
public:
    explicit KelvoContent (DelayProcessor& processor);
    ~KelvoContent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    void setScreenParameter (const juce::String& name);
    void refreshReadout();
    void openValueEntry (const juce::String& parameterId, juce::Component& control);
    void refreshPresetList (const juce::String& currentName);

    // Renders the displays' unchanging layers for this many physical pixels per design pixel.
    void prepareLayers (float physicalScale);

    // The undo button, and redo from the keyboard: one step of the processor's undo history,
    // taken under the state lock. Neither moves the screen.
    void undo();
    void redo();

    // The preset selector's change action.
    void presetChosen();

    // One tick of the timer, with the current time (high-resolution milliseconds).
    void tick (double nowMs);

    const juce::String& getScreenParameter() const noexcept { return screenParameter; }
    juce::Slider& knob (const juce::String& parameterId);
    juce::Component* findChild (const juce::String& nameOrId) const;
    kelvo::PresetCombo& getPresetCombo() noexcept { return presetCombo; }
    const juce::Array<juce::File>& getPresetFiles() const noexcept { return presetFiles; }
    PresetDialogs& getDialogs() noexcept { return dialogs; }
    ValueEntry& getValueEntry() noexcept { return valueEntry; }
    juce::Component& getSaveButton() noexcept { return saveButton; }
    juce::Component& getUndoButton() noexcept { return undoButton; }
    float getEnvelopeDisplay() const noexcept { return envelope.activity(); }
    BufferVisualizer& getVisualizer() noexcept { return visualizer; }
    FilterCurve& getFilterCurve() noexcept { return filterCurve; }
    kelvo::DualModeKnob& getTimeKnob() noexcept { return *timeKnob; }
    KelvoLockTimeHandle& getLockTimeHandle() noexcept { return *lockTimeHandle; }

    static constexpr int timerHz = 60;

private:
    void timerCallback() override;

    void createLabels();
    void bindKnob (kelvo::UserSlider& slider, const layout::Knob& knob);
    void bindButton (juce::Button& button, const char* parameterId, juce::Colour onColour);
    void createSwitches();
    void setUpToggles();
    void addChildrenInStackingOrder();
    void setTooltips();

    void stepEnvelope (double nowMs);
    void stepMeters (double nowMs);

    DelayProcessor& processor;
    juce::AudioProcessorValueTreeState& state;

    juce::String screenParameter;
    ScreenWatch watch;

    kelvo::LookAndFeel mainLook;
    skin::GraphiteKnobLookAndFeel knobLook{ juce::Colour (layout::amberFill) };
    skin::GraphiteKnobLookAndFeel gainKnobLook{ juce::Colour (layout::gainFill) };
    kelvo::BarComboLookAndFeel comboLook;

    std::array<kelvo::UserSlider, layout::knobs.size()> knobs;
    kelvo::EnvelopeSlider envelopeSlider;
    EnvelopeWatch envelope;

    std::unique_ptr<kelvo::DualModeKnob> timeKnob;
    skin::NaturalAmberLockButton lockButton{ "LOCK" };
    std::unique_ptr<KelvoLockTimeHandle> lockTimeHandle;
    std::unique_ptr<vantrel::InputTrimControl> inputTrim;
    kelvo::LedToggle muteToggle{ "MUTE SOURCE" };
    std::unique_ptr<kelvo::ToggleSwitch> syncSwitch, sourceSwitch;
    kelvo::LedToggle pingPongToggle{ "PING PONG" };
    KelvoJitterToggle jitterToggle{ "JITTER" };
    std::unique_ptr<BypassChip> bypassChip;
    juce::OwnedArray<juce::Label> labels;
    BufferVisualizer visualizer;
    FilterCurve filterCurve;
    std::unique_ptr<kelvo::ThreePositionSwitch> filterModeSwitch;
    IconButton undoButton{ "undo" }, saveButton{ "save" };
    kelvo::PresetCombo presetCombo;
    ValueEntry valueEntry;
    juce::Array<juce::File> presetFiles;
    PresetDialogs dialogs;

    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::ButtonParameterAttachment>> buttonAttachments;

    // The painted panel: background, logo, version text and the level meters.
    PanelLayers panel;
    double lastMeterTime = 0.0;

    std::unique_ptr<juce::VBlankAttachment> visualizerRefresh;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvoContent)
};
