#pragma once

#include "controls/KelvoLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The power chip at the top right, bound to "bypass": a segment with a power symbol that glows
    green while the effect runs. Every mouse-up flips it, as do space and Return. */
class BypassChip : public juce::Component
{
public:
    /** Draws with the routines of the editor's main look-and-feel, which must outlive the chip. */
    explicit BypassChip (kelvo::LookAndFeel& lookAndFeel);
    ~BypassChip() override;

    /** Binds the chip to its parameter; each flip is one undoable change. */
    void bindTo (juce::RangedAudioParameter& bypass, juce::UndoManager* undoManager);

    bool isBypassed() const noexcept { return bypassed; }

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void flip();

    // The look it was made for; the chip draws with the shared routines alone.
    [[maybe_unused]] kelvo::LookAndFeel& lookAndFeel;
    bool bypassed = false;
    std::unique_ptr<juce::ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BypassChip)
};
