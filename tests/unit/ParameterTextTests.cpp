/*
 * Checks the conversion between parameter values and their display text in both directions, with
 * tables of cases. The first two tests call the free functions directly, which know a parameter
 * only by its ID and apply no range, so "off" reads as plain 0. The last test sends typed text
 * through a real processor's parameters, where the result is also held to the parameter's range
 * before it is shown again.
 */
#include "processor/DelayProcessor.h"
#include "processor/ParameterText.h"

#include <gtest/gtest.h>

using kelvo::parameterTextToValue;
using kelvo::parameterValueToText;

TEST (ParameterText, ShowsEachParameterInItsUnit)
{
    struct Case
    {
        const char* parameterId;
        float value;
        const char* text;
    };

    // The unit can depend on the value as it will be rounded: 999.95 would round to 1000.0 ms, so
    // it already shows as 1.00 s, while 999.9 stays in ms. Only filterEnv puts a plus sign on
    // positive values; zero has no sign.
    const Case cases[] = {
        { "delayMs", 375.0f, "375.0 ms" },
        { "delayMs", 999.9f, "999.9 ms" },
        { "delayMs", 999.95f, "1.00 s" },
        { "delayMs", 1000.0f, "1.00 s" },
        { "delayMs", 1500.0f, "1.50 s" },
        { "delayMs", 4000.0f, "4.00 s" },
        { "filterHz", 440.0f, "440.0 Hz" },
        { "filterHz", 999.9f, "999.9 Hz" },
        { "filterHz", 1000.0f, "1000 Hz" },
        { "filterHz", 1500.4f, "1500 Hz" },
        { "filterHz", 20000.0f, "20000 Hz" },
        { "lockRing", 0.0f, "0.0 Hz" },
        { "lockRing", 8000.0f, "8000 Hz" },
        { "filterEnv", 0.0f, "0.00 oct" },
        { "filterEnv", 0.01f, "+0.01 oct" },
        { "filterEnv", 1.5f, "+1.50 oct" },
        { "filterEnv", -2.0f, "-2.00 oct" },
        { "lockTimeOffset", -25.0f, "-25.00 %" },
        { "lockTimeOffset", 12.5f, "12.50 %" },
        { "scAttack", 5.0f, "5.0 ms" },
        { "scRelease", 150.0f, "150 ms" },
        { "outGain", -6.0f, "-6.0 dB" },
        { "inGain", 12.0f, "12.0 dB" },
        { "feedback", 0.4f, "0.400" },
        { "feedback", 0.95f, "0.950" },
        { "mix", 0.5f, "0.500" },
        { "width", 2.0f, "2.000" },
        { "lockSat", 0.0f, "0.000" },
        { "filterRes", 1.0f, "1.000" },
        { "scDuck", 0.123f, "0.123" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parameterValueToText (c.parameterId, c.value), c.text)
            << c.parameterId << " at " << c.value;
}

TEST (ParameterText, ReadsTypedTextWithUnits)
{
    struct Case
    {
        const char* parameterId;
        const char* text;
        float value;
    };

    // A suffix scales only where it suits the parameter: "2k" is 2000 for filterHz but 2 for
    // delayMs. Case and outer spaces don't matter, and text without a leading number, even a lone
    // "s", gives 0.
    const Case cases[] = {
        { "delayMs", "1.5 s", 1500.0f },
        { "delayMs", "3s", 3000.0f },
        { "delayMs", "250ms", 250.0f },
        { "delayMs", "3 MS", 3.0f },
        { "delayMs", "  2.5S ", 2500.0f },
        { "delayMs", "2k", 2.0f },
        { "delayMs", "off", 0.0f },
        { "filterHz", "2k", 2000.0f },
        { "filterHz", "2 kHz", 2000.0f },
        { "filterHz", "440 Hz", 440.0f },
        { "lockRing", "1.5K", 1500.0f },
        { "outGain", "-3 dB", -3.0f },
        { "filterEnv", "+1.25 oct", 1.25f },
        { "filterEnv", "-0.5", -0.5f },
        { "mix", ".5", 0.5f },
        { "feedback", "0.4 and more", 0.4f },
        { "width", "", 0.0f },
        { "scRelease", "s", 0.0f },
        { "lockTimeOffset", "-12.5 %", -12.5f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (parameterTextToValue (c.parameterId, c.text), c.value)
            << c.parameterId << " from '" << c.text << "'";
}

TEST (ParameterLayout, ClampsAndSnapsTextToTheRange)
{
    DelayProcessor processor;
    auto& state = processor.presetState;

    struct Case
    {
        const char* parameterId;
        const char* text;
        const char* shown;
    };

    // "off" reads as 0 and is raised to the minimum of 1 ms; "9 s" reads as 9000 and is cut to
    // 4000, shown as 4.00 s.
    const Case cases[] = {
        { "delayMs", "off", "1.0 ms" },       { "delayMs", "9 s", "4.00 s" },
        { "feedback", "2", "0.950" },         { "filterHz", "off", "20.0 Hz" },
        { "filterHz", "50k", "20000 Hz" },    { "outGain", "-40", "-18.0 dB" },
        { "scRelease", "150.4", "150 ms" },   { "lockTimeOffset", "99", "25.00 %" },
        { "filterEnv", "0.004", "0.00 oct" },
    };

    for (const auto& c : cases)
    {
        auto* parameter = state.getParameter (c.parameterId);
        ASSERT_NE (parameter, nullptr) << c.parameterId;
        // getValueForText returns the normalised 0 to 1 value, which is what setValueNotifyingHost
        // takes.
        parameter->setValueNotifyingHost (parameter->getValueForText (c.text));
        EXPECT_EQ (parameter->getCurrentValueAsText(), c.shown)
            << c.parameterId << " from '" << c.text << "'";
    }
}
