#pragma once

// The built VST3 loaded through JUCE's hosting, with its editor on the desktop at its default size,
// for tests that drive the editor with the X server's own mouse events.

#include "support/HostedPlugin.h"
#include "window/XScreen.h"

#include <gtest/gtest.h>

#include <optional>

namespace kelvo::test
{
// The editor's default size shows the 495-unit design canvas at 1.2.
inline constexpr float canvasScale = 594.0f / 495.0f;

/** The hosted plug-in with its editor on the desktop at its default size. */
struct HostedEditor
{
    HostedEditor()
    {
        plugin = loadVst3();
        if (plugin == nullptr)
            return;

        plugin->prepareToPlay (48000.0, 512);
        editor = plugin->createEditorIfNeeded();
        if (editor == nullptr)
            return;

        editor->addToDesktop (0);
        editor->setTopLeftPosition (30, 30);
        editor->setVisible (true);
        pumpMessages (900);
    }

    ~HostedEditor()
    {
        if (editor != nullptr)
        {
            plugin->editorBeingDeleted (editor);
            delete editor;
        }
        if (plugin != nullptr)
            plugin->releaseResources();
    }

    /** A point of the design canvas on the screen. */
    juce::Point<int> onScreen (juce::Point<float> canvasPoint) const
    {
        return editor->getScreenPosition() + (canvasPoint * canvasScale).roundToInt();
    }

    float plain (const char* id, float minimum, float maximum) const
    {
        return minimum + (maximum - minimum) * parameter (*plugin, id).getValue();
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioProcessorEditor* editor = nullptr;
};

/** A test (or, with ::testing::TestWithParam, a table of them) on the hosted editor, skipped
    where there is no display. */
template <typename TestBase>
class HostedEditorTest : public TestBase
{
protected:
    void SetUp() override
    {
        if (!haveDisplay())
            GTEST_SKIP() << "no X display";

        ASSERT_TRUE (screen.isOpen());
        host.emplace();
        ASSERT_NE (host->editor, nullptr);
    }

    const XScreen screen;
    std::optional<HostedEditor> host;
};
} // namespace kelvo::test
