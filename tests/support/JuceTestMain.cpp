// The main of the test programs: gtest inside a JUCE initialiser, as hosts run plug-ins.

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
