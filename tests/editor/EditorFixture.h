#pragma once

// An in-process editor on a real processor whose presets live in a temporary folder, as a host
// opens it: createEditor, and processor.editorBeingDeleted before the editor goes. Windows (the
// preset windows, a shown editor) need the X server the test run starts.

#include "editor/DelayEditor.h"
#include "processor/DelayProcessor.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace juce
{
// JUCE's own step of the message loop (the plug-in is built without modal loops, so
// runDispatchLoopUntil is not there to call).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace kelvo::test
{
inline bool haveDisplay()
{
    return std::getenv ("DISPLAY") != nullptr;
}

inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    do
        juce::dispatchNextMessageOnSystemQueue (true);
    while (juce::Time::getMillisecondCounter() < end);
}

// Runs the message loop until `reached` holds or ten seconds have passed, for what a loaded
// machine or a sanitizer build may be slow to show (a menu, a window).
template <typename Predicate>
bool pumpUntil (Predicate reached)
{
    for (int waited = 0; waited < 10000 && !reached(); waited += 20)
        pumpMessages (20);

    return reached();
}

class EditorFixture : public ::testing::Test
{
protected:
    EditorFixture()
    {
        processor.presetFolders = { folders.getChildFile ("user"), folders.getChildFile ("factory") };
        forgetUndo();
    }

    ~EditorFixture() override { closeEditor(); }

    DelayEditor& openEditor()
    {
        editor.reset (dynamic_cast<DelayEditor*> (processor.createEditor()));
        return *editor;
    }

    // The editor on the desktop, as a host's window shows it (focus and modal windows need that).
    DelayEditor& showEditor (int settleMs = 100)
    {
        auto& shown = openEditor();
        shown.addToDesktop (juce::ComponentPeer::windowHasDropShadow);
        shown.setTopLeftPosition (40, 40);
        shown.setVisible (true);
        pumpMessages (settleMs);
        return shown;
    }

    // Shown, with the keyboard focus in its window: a menu dismisses itself while no window of
    // the process has the focus, and a window takes it only once the X server has mapped it,
    // which a loaded machine can be slow to do.
    DelayEditor& showFocusedEditor()
    {
        auto& shown = showEditor();
        const auto focused = pumpUntil (
            [&]
            {
                if (auto* peer = shown.getPeer())
                    peer->grabFocus();
                return juce::Process::isForegroundProcess();
            });
        EXPECT_TRUE (focused) << "the editor's window never took the keyboard focus";
        return shown;
    }

    void closeEditor()
    {
        if (editor == nullptr)
            return;

        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    KelvoContent& content() { return editor->getContent(); }

    juce::RangedAudioParameter& parameter (const char* parameterId)
    {
        return *processor.presetState.getParameter (parameterId);
    }

    float plain (const char* parameterId)
    {
        return processor.presetState.getRawParameterValue (parameterId)->load();
    }

    // A change the host makes (automation): not through the editor.
    void setFromHost (const char* parameterId, float plainValue)
    {
        auto& p = parameter (parameterId);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    void settle() { processor.presetState.copyState(); }

    void forgetUndo()
    {
        settle();
        processor.undoManager.clearUndoHistory();
    }

    juce::File writeUserPreset (const juce::String& name)
    {
        const auto result = processor.savePreset (name);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        return processor.presetFolders.user.getChildFile (name + ".kelvopreset");
    }

    TemporaryFolder folders;
    DelayProcessor processor;
    std::unique_ptr<DelayEditor> editor;
};

// An open editor on a prepared processor, with blocks of a 220 Hz tone played through it as a
// host sends them and the content's timer stepped by hand.
class PlayingEditorFixture : public EditorFixture
{
protected:
    PlayingEditorFixture()
    {
        processor.setPlayConfigDetails (2, 2, 48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        openEditor();
    }

    void playBlock (float amplitude = 0.7f)
    {
        for (int i = 0; i < block.getNumSamples(); ++i, ++played)
        {
            const auto sample = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 *
                                                              played / 48000.0);
            block.setSample (0, i, sample);
            block.setSample (1, i, sample);
        }
        processor.processBlock (block, midi);
    }

    void tick (double advanceMs = 1000.0 / 60.0) { content().tick (now += advanceMs); }

    juce::AudioBuffer<float> block{ 2, 512 };
    juce::MidiBuffer midi;
    int64_t played = 0;
    double now = 1000.0;
};
} // namespace kelvo::test
