#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo::test
{
/** A desktop window without a display: a component tree put inside it counts as showing, as it
    would in a host's window, so that animations run and keyboard focus can be given, all without
    an X server. `focused` says whether the window has the keyboard focus; `focusGrabs` counts the
    times a component asked the window to take it from whoever has it. */
class HeadlessPeer final : public juce::ComponentPeer
{
public:
    HeadlessPeer (juce::Component& c, int windowStyle)
        : ComponentPeer (c, windowStyle)
    {
    }

    bool focused = false;
    int focusGrabs = 0;

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override
    {
        return p + bounds.getPosition().toFloat();
    }
    juce::Point<float> globalToLocal (juce::Point<float> p) override
    {
        return p - bounds.getPosition().toFloat();
    }
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (ComponentPeer*) override {}
    bool isFocused() const override { return focused; }
    void grabFocus() override
    {
        focusGrabs += focused ? 0 : 1;
        focused = true;
    }
    void repaint (const juce::Rectangle<int>&) override {}
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::Rectangle<int> bounds;
};

/** A top-level component on a HeadlessPeer; add the controls under test as its children. */
class HeadlessWindow final : public juce::Component
{
public:
    explicit HeadlessWindow (juce::Rectangle<int> area = { 0, 0, 400, 300 })
    {
        setBounds (area);
        setVisible (true);
        addToDesktop (0);
    }

    ~HeadlessWindow() override { removeFromDesktop(); }

    HeadlessPeer& peer() { return *static_cast<HeadlessPeer*> (getPeer()); }

    // The mouse as the operating system reports it to the window, so that JUCE itself finds the
    // component under it (hit tests included), tracks hovering and counts clicks. Positions are in
    // the window's coordinates; events are 250 ms apart, so two clicks never make a double-click.
    void moveMouse (juce::Point<float> p) { send (p, {}); }
    void press (juce::Point<float> p) { send (p, juce::ModifierKeys::leftButtonModifier); }
    void dragTo (juce::Point<float> p) { send (p, juce::ModifierKeys::leftButtonModifier); }
    void release (juce::Point<float> p) { send (p, {}); }

    void click (juce::Point<float> p)
    {
        moveMouse (p);
        press (p);
        release (p);
    }

    /** Paints the whole window once, as its first appearance on screen would. */
    void paintAll() { createComponentSnapshot (getLocalBounds()); }

    /** A key press delivered to whichever component has the keyboard focus. */
    bool key (int keyCode) { return peer().handleKeyPress (juce::KeyPress (keyCode)); }

private:
    void send (juce::Point<float> p, juce::ModifierKeys buttons)
    {
        time += 250;
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, buttons,
                                 juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation, time);
    }

    juce::int64 time = juce::Time::currentTimeMillis();

    juce::ComponentPeer* createNewPeer (int windowStyle, void*) override
    {
        return new HeadlessPeer (*this, windowStyle);
    }
};
} // namespace kelvo::test
