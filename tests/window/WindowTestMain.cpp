// The main of the real-window tests: gtest inside a JUCE initialiser, on an X server that the
// test run starts (tests/support/with-xvfb.sh). Xlib is made thread-safe and given an error handler before
// JUCE opens its connection: without a window manager the first window otherwise dies of BadAtom.

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// After everything else: Xlib defines macros such as None.
#include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    XInitThreads();
    XSetErrorHandler (ignoreXError);

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
