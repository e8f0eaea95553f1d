#pragma once

// What a user does to and sees of a window on the X server: screenshots of screen areas and a
// mouse that moves and clicks through the XTEST extension, so events arrive as the server's own.
// Xlib's headers stay in the .cpp: their macros (None, Bool, ...) break other headers.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>

namespace kelvo::test
{
inline bool haveDisplay()
{
    return std::getenv ("DISPLAY") != nullptr;
}

// Runs the message loop (the host's, which also serves the hosted plug-in's run loop).
inline void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Runs the message loop until `reached` holds or ten seconds have passed: on a loaded machine, or
    in a sanitizer build, the server's events may take far longer than usual to arrive. */
template <typename Predicate>
bool pumpUntil (Predicate reached)
{
    for (int waited = 0; waited < 10000 && !reached(); waited += 20)
        pumpMessages (20);

    return reached();
}

class XScreen
{
public:
    XScreen();
    ~XScreen();

    bool isOpen() const;

    // The screen's pixels in that area (screen coordinates).
    juce::Image grab (juce::Rectangle<int> area) const;

    void moveTo (juce::Point<int> screenPosition) const;
    void press (bool down, int button = 1) const;

    // A click of that button (1 left, 3 right) at a point, with the message loop running after.
    void click (juce::Point<int> screenPosition, int button = 1) const;

    // Types the text key by key (digits, letters, '.', '-', ' '), then optionally a key named as
    // X names it ("Return", "Escape").
    void type (const juce::String& text, const char* finalKey = nullptr) const;

    // Top-level windows that are on the screen now.
    int countViewableWindows() const;

    // A left-button drag from one point to another in small steps, with the message loop
    // running between them as it would while a user moves the mouse.
    void drag (juce::Point<int> from, juce::Point<int> to, int steps = 12) const;

    // The widest viewable top-level window, with its area on the screen (on a server of the
    // test's own, the window of the application it started).
    std::optional<juce::Rectangle<int>> findLargestWindow() const;

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};

// How much an image varies: 0 for a flat picture (a window that drew nothing).
inline int distinctColours (const juce::Image& image, int stride = 3)
{
    std::set<juce::uint32> colours;

    for (int y = 0; y < image.getHeight(); y += stride)
        for (int x = 0; x < image.getWidth(); x += stride)
            colours.insert (image.getPixelAt (x, y).getARGB());

    return (int) colours.size();
}

inline bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace kelvo::test
