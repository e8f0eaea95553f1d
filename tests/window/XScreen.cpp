/*
 * Screenshots, window queries and faked mouse and key input, over an X connection that each
 * XScreen opens for itself. The connection can fail to open, and the other methods use it as it
 * is, so isOpen has to hold before they are called. Moves, presses and key taps are sent to the
 * server at once; click, type and drag also run the message loop between their steps, so that a
 * window in this process can handle one event before the next.
 */
#include "window/XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace kelvo::test
{
struct XScreen::Connection
{
    Display* display = XOpenDisplay (nullptr);

    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
};

XScreen::XScreen()
    : connection (std::make_unique<Connection>())
{
}

// Defaulted here because unique_ptr can delete a Connection only where the type is complete.
XScreen::~XScreen() = default;

bool XScreen::isOpen() const
{
    return connection->display != nullptr;
}

juce::Image XScreen::grab (juce::Rectangle<int> area) const
{
    auto* d = connection->display;
    // An area reaching off the screen is an X error; the result is null only if the installed
    // error handler returns, as Xlib's default one ends the process.
    auto* image = XGetImage (d, DefaultRootWindow (d), area.getX(), area.getY(), (unsigned) area.getWidth(),
                             (unsigned) area.getHeight(), AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    juce::Image result (juce::Image::RGB, area.getWidth(), area.getHeight(), false,
                        juce::SoftwareImageType());

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            // Takes red from the high byte of a 24-bit pixel: 0x222628 gives 0x22, 0x26, 0x28.
            const auto pixel = XGetPixel (image, x, y);
            result.setPixelAt (x, y,
                               juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff),
                                             (juce::uint8) ((pixel >> 8) & 0xff),
                                             (juce::uint8) (pixel & 0xff)));
        }

    XDestroyImage (image);
    return result;
}

void XScreen::moveTo (juce::Point<int> screenPosition) const
{
    // Screen -1 means the one the pointer is on. The last argument is a delay in milliseconds, and
    // CurrentTime is 0.
    XTestFakeMotionEvent (connection->display, -1, screenPosition.x, screenPosition.y, CurrentTime);
    XFlush (connection->display);
}

void XScreen::press (bool down, int button) const
{
    XTestFakeButtonEvent (connection->display, (unsigned int) button, down ? True : False, CurrentTime);
    XFlush (connection->display);
}

void XScreen::click (juce::Point<int> screenPosition, int button) const
{
    moveTo (screenPosition);
    pumpMessages (60);
    press (true, button);
    pumpMessages (40);
    press (false, button);
    pumpMessages (200);
}

namespace
{
    void tapKey (Display* d, KeySym keySym)
    {
        // No modifier is held, so the key gives its unshifted character.
        const auto code = XKeysymToKeycode (d, keySym);
        XTestFakeKeyEvent (d, code, True, CurrentTime);
        XTestFakeKeyEvent (d, code, False, CurrentTime);
        XFlush (d);
        pumpMessages (30);
    }

    KeySym keySymFor (juce::juce_wchar c)
    {
        switch (c)
        {
            case '.':
                return XK_period;
            case '-':
                return XK_minus;
            case ' ':
                return XK_space;
            default:
                return (KeySym) c; // digits and lower-case letters are their own keysyms
        }
    }
} // namespace

void XScreen::type (const juce::String& text, const char* finalKey) const
{
    for (const auto c : text)
        tapKey (connection->display, keySymFor (c));

    if (finalKey != nullptr)
        tapKey (connection->display, XStringToKeysym (finalKey));

    pumpMessages (100);
}

int XScreen::countViewableWindows() const
{
    auto* d = connection->display;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count) == 0)
        return 0;

    int viewable = 0;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes{};
        // A window may vanish after the query, in which case its attributes cannot be read and it
        // is skipped.
        if (XGetWindowAttributes (d, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
            attributes.width > 1)
            ++viewable;
    }

    if (children != nullptr)
        XFree (children);

    return viewable;
}

void XScreen::drag (juce::Point<int> from, juce::Point<int> to, int steps) const
{
    moveTo (from);
    pumpMessages (60);
    press (true);
    pumpMessages (60);

    for (int i = 1; i <= steps; ++i)
    {
        // Each point is worked out from the start, multiplying before dividing, so rounding does
        // not build up and the last step lands on the target: 10 pixels in 12 steps are at 5 after
        // step 6.
        moveTo (from + (to - from) * i / steps);
        pumpMessages (25);
    }

    press (false);
    pumpMessages (100);
}

std::optional<juce::Rectangle<int>> XScreen::findLargestWindow() const
{
    auto* d = connection->display;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count) == 0)
        return std::nullopt;

    std::optional<juce::Rectangle<int>> found;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes{};

        if (XGetWindowAttributes (d, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;

        const juce::Rectangle<int> area (attributes.x, attributes.y, attributes.width, attributes.height);

        // Only width counts, and it must exceed 100; of equally wide windows the first, lowest in
        // the stacking order, stays.
        if (area.getWidth() > 100 && (!found.has_value() || area.getWidth() > found->getWidth()))
            found = area;
    }

    if (children != nullptr)
        XFree (children);

    return found;
}
} // namespace kelvo::test
