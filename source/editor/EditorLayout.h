#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The editor's fixed layout: every child's place on the 495 x 457 design canvas, which the
// window shows scaled to its size. Positions are integer design pixels.
namespace layout
{
inline constexpr int designWidth = 495;
inline constexpr int designHeight = 457;

// The window's default size (1.2 x the canvas, rounded down) and its limits.
inline constexpr int defaultWidth = 594;
inline constexpr int defaultHeight = 548;
inline constexpr int maximumWidth = 1188;
inline constexpr int maximumHeight = 1097;
inline constexpr double aspectRatio = (double) designWidth / (double) designHeight;

// The scale at which the canvas fits a window of that size: the width decides unless the
// canvas would then be taller than the window.
inline float scaleFor (int width, int height)
{
    const auto byWidth = (float) width / (float) designWidth;

    if (height < juce::roundToInt (byWidth * (float) designHeight))
        return (float) height / (float) designHeight;

    return byWidth;
}

enum class KnobLook
{
    amber, // the shared graphite knob look
    blue   // the output-gain knob's look
};

// A half-pixel nudge that lines a knob's frame up with the panel artwork. identity marks the one
// knob whose transform is set explicitly rather than left alone.
struct Nudge
{
    float dx = 0.0f, dy = 0.0f;
    bool identity = false;

    bool isSet() const noexcept { return identity || dx != 0.0f || dy != 0.0f; }
    juce::AffineTransform transform() const noexcept { return juce::AffineTransform::translation (dx, dy); }
};

struct Knob
{
    const char* parameterId;
    juce::Rectangle<int> bounds;
    Nudge nudge;
    KnobLook look;
    juce::uint32 fillColour;
    int valueDecimals; // -1: the shared value formatter; otherwise trimmed to this many decimals
};

inline constexpr juce::uint32 amberFill = 0xffe9a13b;
inline constexpr juce::uint32 lockFill = 0xffb98a38;
inline constexpr juce::uint32 gainFill = 0xff42b9ff;

// The eleven rotary knobs, in the order they are bound and stacked.
inline const std::array<Knob, 11> knobs{ {
    { "feedback", { 155, 189, 47, 47 }, {}, KnobLook::amber, amberFill, -1 },
    { "mix", { 157, 279, 43, 43 }, {}, KnobLook::amber, amberFill, -1 },
    { "width", { 215, 228, 43, 43 }, {}, KnobLook::amber, amberFill, -1 },
    { "lockSat", { 392, 189, 47, 47 }, { -0.5f, 0.0f }, KnobLook::amber, lockFill, -1 },
    { "lockRing", { 437, 228, 43, 43 }, { 0.0f, 0.0f, true }, KnobLook::amber, lockFill, -1 },
    { "scDuck", { 366, 289, 36, 36 }, {}, KnobLook::amber, lockFill, 3 },
    { "scAttack", { 405, 289, 36, 36 }, {}, KnobLook::amber, lockFill, 1 },
    { "scRelease", { 444, 289, 36, 36 }, {}, KnobLook::amber, lockFill, 0 },
    { "filterHz", { 245, 378, 43, 43 }, { 0.0f, 0.5f }, KnobLook::amber, amberFill, 1 },
    { "filterRes", { 188, 378, 43, 43 }, { 0.5f, 0.5f }, KnobLook::amber, amberFill, 3 },
    { "outGain", { 389, 361, 43, 43 }, { 0.0f, 17.0f }, KnobLook::blue, gainFill, -1 },
} };

inline const Knob& knobFor (const char* parameterId)
{
    for (const auto& knob : knobs)
        if (juce::String (knob.parameterId) == parameterId)
            return knob;

    jassertfalse;
    return knobs.front();
}

// The other children, in stacking order.
inline const juce::Rectangle<int> inputTrim{ 316, 349, 25, 84 };
inline const juce::Rectangle<int> envelopeSlider{ 188, 348, 100, 38 };
inline constexpr Nudge envelopeNudge{ 0.25f, 0.0f };
inline const juce::Rectangle<int> lockButton{ 278, 190, 112, 112 };
inline const juce::Rectangle<int> lockTimeHandle = lockButton; // over the lock button
inline const juce::Rectangle<int> muteToggle{ 375, 248, 69, 34 };
inline constexpr Nudge muteNudge{ 0.0f, 0.5f };
inline const juce::Rectangle<int> pingPongToggle{ 200, 285, 69, 34 };
inline const juce::Rectangle<int> jitterToggle{ 439, 185, 41, 37 };
inline const juce::Rectangle<int> bypassChip{ 446, 9, 39, 27 };
inline const juce::Rectangle<int> sourceSwitch{ 278, 304, 88, 22 };
inline const juce::Rectangle<int> visualizer{ 10, 48, 475, 110 };
inline const juce::Rectangle<int> filterCurve{ 18, 369, 111, 49 };
inline const juce::Rectangle<int> filterModeSwitch{ 140, 368, 40, 65 };
inline const juce::Rectangle<int> timeKnob{ 20, 184, 124, 124 };
inline const juce::Rectangle<int> syncSwitch{ 24, 304, 117, 22 };
inline const juce::Rectangle<int> undoButton{ 228, 9, 30, 27 };
inline const juce::Rectangle<int> saveButton{ 258, 9, 30, 27 };
inline const juce::Rectangle<int> presetCombo{ 288, 9, 158, 27 };

// Painted by the content itself; no child covers them.
inline const juce::Rectangle<int> logo{ 12, 5, 205, 35 };

// A row of text 10 pixels high just under a knob.
inline juce::Rectangle<int> underKnob (const char* parameterId, int gap)
{
    const auto knob = knobFor (parameterId).bounds;
    return { knob.getX(), knob.getBottom() + gap, knob.getWidth(), 10 };
}

struct SectionLabel
{
    const char* text;
    juce::Rectangle<int> bounds;
};

inline std::array<SectionLabel, 13> sectionLabels()
{
    const juce::Rectangle<int> sync{ 24, 326, 117, 10 };
    const auto knobColumn = [] (const char* parameterId, int y)
    {
        const auto knob = knobFor (parameterId).bounds;
        return juce::Rectangle<int> (knob.getX(), y, knob.getWidth(), 10);
    };

    return { {
        { "TIME", { 20, 292, 124, 10 } },
        { "SYNC", sync },
        { "SIDECHAIN", { 278, sync.getY(), 88, sync.getHeight() } },
        { "FEEDBACK", underKnob ("feedback", 2) },
        { "WIDTH", underKnob ("width", 2) },
        { "MIX", underKnob ("mix", 4) },
        { "SAT", underKnob ("lockSat", 2) },
        { "RING", underKnob ("lockRing", 2) },
        { "DUCK", { 365, 326, 37, 10 } },
        { "ATT", { 404, 326, 37, 10 } },
        { "REL", { 443, 326, 37, 10 } },
        { "RES", knobColumn ("filterRes", 423) },
        { "FREQ", knobColumn ("filterHz", 423) },
    } };
}
} // namespace layout
