// The editor as a user meets it: the built VST3 loaded through JUCE's hosting, its editor in a
// real top-level window on an X server, driven by the server's own mouse events.

#include "support/HostedPlugin.h"
#include "window/XScreen.h"

#include <gtest/gtest.h>

namespace
{
using namespace kelvo::test;

constexpr int defaultWidth = 594, defaultHeight = 548;
constexpr float designWidth = 495.0f;

juce::File screenshotFolder()
{
    return juce::File (KELVO_SCREENSHOT_DIR);
}

// Plays plucked notes through the plug-in, as a host's audio would while the window is open, so
// that the screen and meters have something to show.
void playNotes (juce::AudioPluginInstance& plugin, double seconds)
{
    constexpr int blockSize = 512;
    constexpr double sampleRate = 48000.0;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < (int) (seconds * sampleRate); start += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto t = (double) (start + i) / sampleRate;
            const auto sinceNote = std::fmod (t, 0.5);
            const auto note = 220.0 * (1 + (int) (t / 0.5) % 3);
            const auto sample = (float) (0.5 * std::exp (-sinceNote * 9.0) *
                                         std::sin (juce::MathConstants<double>::twoPi * note * t));
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, sample);
        }

        plugin.processBlock (buffer, midi);
        pumpMessages (5);
    }
}

// A host's plug-in window: a document window whose content is the hosted editor.
struct HostWindow
{
    explicit HostWindow (juce::AudioProcessorEditor& editorToShow)
        : window ("Kelvo host", juce::Colours::black, 0, true)
    {
        window.setUsingNativeTitleBar (false);
        window.setTitleBarHeight (0);
        window.setContentNonOwned (&editorToShow, true);
        window.setTopLeftPosition (40, 40);
        window.setVisible (true);
        pumpMessages (600);
    }

    ~HostWindow() { window.clearContentComponent(); }

    juce::DocumentWindow window;
};

struct EditorWindowCase
{
    const char* name;
    float sizeFactor;
};

class HostedEditorWindow : public ::testing::TestWithParam<EditorWindowCase>
{
};

TEST_P (HostedEditorWindow, ShowsTheEditorAndTurnsTheFeedbackKnobUnderADrag)
{
    if (!haveDisplay())
        GTEST_SKIP() << "no X display";

    const XScreen screen;
    ASSERT_TRUE (screen.isOpen());

    auto plugin = loadVst3();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    auto* editor = plugin->createEditorIfNeeded();
    ASSERT_NE (editor, nullptr);

    const auto width = juce::roundToInt (defaultWidth * GetParam().sizeFactor);
    const auto height = juce::roundToInt (defaultHeight * GetParam().sizeFactor);

    {
        HostWindow host (*editor);
        editor->setSize (width, height);
        pumpMessages (800);

        EXPECT_EQ (editor->getWidth(), width);
        EXPECT_NEAR (editor->getHeight(), height, 1);

        const auto area = editor->getScreenBounds();
        const auto before = screen.grab (area);
        EXPECT_GT (distinctColours (before), 50) << "the window shows next to nothing";
        EXPECT_TRUE (writePng (
            before, screenshotFolder().getChildFile (juce::String ("editor@") + GetParam().name + ".png")));

        // The feedback knob's centre on the canvas, scaled to the window.
        const auto scale = (float) editor->getWidth() / designWidth;
        const auto knobCentre =
            area.getPosition() + juce::Point<float> (178.5f, 212.5f).operator* (scale).toInt();

        auto& feedback = parameter (*plugin, "feedback");
        const auto start = feedback.getValue();
        screen.drag (knobCentre, knobCentre.translated (0, -60));

        EXPECT_TRUE (pumpUntil ([&] { return feedback.getValue() > start + 0.05f; }))
            << "dragging the knob up did not raise feedback";

        // Notes into the delay: the screen shows them live; then the lock pressed freezes them.
        playNotes (*plugin, 1.2);
        EXPECT_TRUE (writePng (screen.grab (area), screenshotFolder().getChildFile (
                                                       juce::String ("editor@") + GetParam().name + ".png")));
        screen.click (area.getPosition() + juce::Point<float> (334.0f, 246.0f).operator* (scale).toInt());
        EXPECT_TRUE (pumpUntil ([&] { return textOf (*plugin, "lock") == "On"; }))
            << "clicking the lock did not lock";
        playNotes (*plugin, 0.8);
        EXPECT_TRUE (writePng (
            screen.grab (area),
            screenshotFolder().getChildFile (juce::String ("editor-locked@") + GetParam().name + ".png")));
    }

    plugin->editorBeingDeleted (editor);
    delete editor;
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Sizes, HostedEditorWindow,
                          ::testing::Values (EditorWindowCase{ "1x", 1.0f }, EditorWindowCase{ "2x", 2.0f }),
                          [] (const auto& testCase) { return std::string ("Scale") + testCase.param.name; });
} // namespace

namespace
{
// The preset strip's windows and typed value entry, opened with the server's mouse and keys in
// the hosted editor, and photographed.
class HostedEditorDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!haveDisplay())
            GTEST_SKIP() << "no X display";

        ASSERT_TRUE (screen.isOpen());
        plugin = loadVst3();
        ASSERT_NE (plugin, nullptr);
        editor = plugin->createEditorIfNeeded();
        ASSERT_NE (editor, nullptr);
        host = std::make_unique<HostWindow> (*editor);
        pumpMessages (300);
    }

    void TearDown() override
    {
        host.reset();

        if (editor != nullptr)
        {
            plugin->editorBeingDeleted (editor);
            delete editor;
        }
    }

    // A point of the design canvas on the screen.
    juce::Point<int> onScreen (float x, float y) const
    {
        const auto scale = (float) editor->getWidth() / designWidth;
        return editor->getScreenPosition() + juce::Point<float> (x * scale, y * scale).toInt();
    }

    void photograph (const char* name) const
    {
        const auto area = editor->getScreenBounds().expanded (120, 80).getIntersection ({ 0, 0, 2560, 1600 });
        EXPECT_TRUE (
            writePng (screen.grab (area), screenshotFolder().getChildFile (juce::String (name) + ".png")));
    }

    XScreen screen;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioProcessorEditor* editor = nullptr;
    std::unique_ptr<HostWindow> host;
};

TEST_F (HostedEditorDialogs, ARightClickOpensValueEntryAndReturnSetsTheTypedValue)
{
    // The value entry opens inside the plug-in's window, in the plug-in's own copy of JUCE, so the
    // test cannot see it open: it gives the editor time to open it before typing.
    screen.click (onScreen (178.5f, 212.5f), 3);
    pumpMessages (500);
    screen.type ("0.25");
    photograph ("value-entry");
    screen.type ({}, "Return");

    EXPECT_TRUE (pumpUntil ([&] { return textOf (*plugin, "feedback") == "0.250"; }))
        << textOf (*plugin, "feedback");

    screen.click (onScreen (178.5f, 212.5f), 3);
    pumpMessages (500);
    screen.type ("0.75", "Escape");
    pumpMessages (300);
    EXPECT_EQ (textOf (*plugin, "feedback"), "0.250") << "Escape changed the value";
}

TEST_F (HostedEditorDialogs, TheSaveButtonOpensTheSaveWindowAndEscapeClosesIt)
{
    const auto before = screen.countViewableWindows();

    screen.click (onScreen (273.0f, 22.5f));
    EXPECT_TRUE (pumpUntil ([&] { return screen.countViewableWindows() == before + 1; }))
        << "no save window appeared";
    screen.type ("my preset");
    photograph ("save-window");

    screen.type ({}, "Escape");
    EXPECT_TRUE (pumpUntil ([&] { return screen.countViewableWindows() == before; }))
        << "Escape left the save window open";
}

TEST_F (HostedEditorDialogs, TheSelectorOpensItsMenu)
{
    const auto before = screen.countViewableWindows();

    screen.click (onScreen (367.0f, 22.5f));
    EXPECT_TRUE (pumpUntil ([&] { return screen.countViewableWindows() == before + 1; }))
        << "no menu appeared";
    photograph ("preset-menu");

    screen.type ({}, "Escape");
    EXPECT_TRUE (pumpUntil ([&] { return screen.countViewableWindows() == before; }))
        << "Escape left the menu open";
}
} // namespace
