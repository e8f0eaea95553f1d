// What the screen shows for a parameter and what a typed value means.

#include "editor/ScreenReadout.h"
#include "processor/DelayProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Tests the conversion between parameter values and text in both directions, without opening an
// editor. One table feeds typed text to the parser, which returns a normalised value or NaN for a
// refusal; the result is converted back to plain units before it is compared. The other table
// applies settings to a processor and compares the readout for a screen name. The last tests cover
// names without a readout and the number formatting itself.
struct ParseCase
{
    const char* parameterId;
    const char* text;
    float expectedPlain; // NaN: refused
};

class ValueParsing : public ::testing::TestWithParam<ParseCase>
{
protected:
    // Built on first use and shared by the parsing cases. They look parameters up but set none, so
    // one case does not affect the next.
    static DelayProcessor& processor()
    {
        static DelayProcessor shared;
        return shared;
    }
};

TEST_P (ValueParsing, ReadsNumbersWithTheirUnitOrRefusesThem)
{
    const auto& c = GetParam();
    const auto& parameter = *processor().presetState.getParameter (c.parameterId);
    const auto normalised = screen::parseValueText (parameter, c.text);

    // NaN is unequal to everything, itself included, so a refusal needs isnan and its own branch.
    if (std::isnan (c.expectedPlain))
    {
        EXPECT_TRUE (std::isnan (normalised)) << c.text << " was accepted";
        return;
    }

    ASSERT_FALSE (std::isnan (normalised)) << c.text << " was refused";
    // Comparing plain values lets the table use Hz, ms, dB or a choice index; the tolerance
    // absorbs the rounding of the round trip.
    EXPECT_NEAR (parameter.convertFrom0to1 (normalised), c.expectedPlain, 1e-3f) << c.text;
}

constexpr float refused = std::numeric_limits<float>::quiet_NaN();

// Out of range is not refused but clamped: 30 for outGain becomes 18. Refused are a unit of the
// wrong kind, an unfinished exponent ("1e"), a number too large for a float ("1e999") and empty
// text. For choices the expected value is the index, so "1/8." gives 5.
INSTANTIATE_TEST_SUITE_P (
    Table, ValueParsing,
    ::testing::Values (ParseCase{ "filterHz", "2k", 2000.0f }, ParseCase{ "filterHz", "2 kHz", 2000.0f },
                       ParseCase{ "filterHz", "2000hz", 2000.0f }, ParseCase{ "filterHz", " 2000 ", 2000.0f },
                       ParseCase{ "filterHz", "2 ms", refused }, ParseCase{ "delayMs", "0.5 s", 500.0f },
                       ParseCase{ "delayMs", "500", 500.0f }, ParseCase{ "delayMs", "500ms", 500.0f },
                       ParseCase{ "delayMs", "2 Hz", refused }, ParseCase{ "outGain", "30", 18.0f },
                       ParseCase{ "outGain", "-3 dB", -3.0f }, ParseCase{ "outGain", "1e", refused },
                       ParseCase{ "outGain", "1e1", 10.0f }, ParseCase{ "lockSat", "12 dB", refused },
                       ParseCase{ "lockSat", "0.25", 0.25f }, ParseCase{ "lockSat", "", refused },
                       ParseCase{ "lockSat", "abc", refused }, ParseCase{ "lockSat", "1e999", refused },
                       ParseCase{ "filterEnv", "+1.5 oct", 1.5f },
                       ParseCase{ "lockTimeOffset", "-10%", -10.0f }, ParseCase{ "division", "1/8.", 5.0f },
                       ParseCase{ "division", " 1/4 ", 6.0f }, ParseCase{ "division", "1/4t", refused },
                       ParseCase{ "filterType", "LP", 1.0f }));

struct ReadoutCase
{
    const char* screenName;
    // Plain values, applied in this order; an empty list leaves the defaults.
    std::vector<std::pair<const char*, float>> settings;
    const char* expected;
};

class Readouts : public ::testing::TestWithParam<ReadoutCase>
{
};

TEST_P (Readouts, ShowTheValueAsTheScreenReadsIt)
{
    // A new processor for each case, so settings from one row cannot leak into another.
    DelayProcessor processor;

    for (const auto& [parameterId, plain] : GetParam().settings)
    {
        auto& p = *processor.presetState.getParameter (parameterId);
        // The host call takes a value from 0 to 1, so the plain one is converted first.
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    const auto text = screen::readoutText (GetParam().screenName, processor);
    // Fatal, because reading an empty optional on the next line would be undefined.
    ASSERT_TRUE (text.has_value());
    EXPECT_EQ (*text, GetParam().expected);
}

// The readout can depend on other parameters: "time" shows the division name with sync on and
// delayMs with sync off, and lockTimeOffset shows the resulting time, 375.0 ms here, and not a
// percentage. filterEnv carries its sign even when positive.
INSTANTIATE_TEST_SUITE_P (
    Table, Readouts,
    ::testing::Values (ReadoutCase{ "width", {}, "1.000" },
                       ReadoutCase{ "time", { { "sync", 1.0f } }, "1/8." },
                       ReadoutCase{ "time", { { "sync", 0.0f }, { "delayMs", 250.0f } }, "250.0 ms" },
                       ReadoutCase{
                           "lockTimeOffset", { { "sync", 0.0f }, { "delayMs", 375.0f } }, "375.0 ms" },
                       ReadoutCase{ "filterEnv", { { "filterEnv", 0.25f } }, "+0.25 oct" },
                       ReadoutCase{ "filterEnv", { { "filterEnv", -1.5f } }, "-1.50 oct" },
                       ReadoutCase{ "filterHz", { { "filterHz", 2000.0f } }, "2000.0 Hz" },
                       ReadoutCase{ "scAttack", { { "scAttack", 12.5f } }, "12.5 ms" },
                       ReadoutCase{ "scRelease", { { "scRelease", 250.0f } }, "250 ms" },
                       ReadoutCase{ "outGain", { { "outGain", -6.0f } }, "-6.0 dB" },
                       ReadoutCase{ "feedback", { { "feedback", 0.5f } }, "0.500" }));

TEST (Readouts, NothingForAnEmptyOrUnknownScreenName)
{
    DelayProcessor processor;
    EXPECT_FALSE (screen::readoutText ({}, processor).has_value());
    EXPECT_FALSE (screen::readoutText ("noSuchParameter", processor).has_value());
}

TEST (ValueFormatter, GivesEachParameterItsDecimalsAndNoUnit)
{
    // scRelease has no decimals, so 150.4 is rounded to 150.
    EXPECT_EQ (screen::formatValue ("scRelease", 150.4), "150");
    EXPECT_EQ (screen::formatValue ("delayMs", 375.0), "375.0");
    EXPECT_EQ (screen::formatValue ("filterEnv", 0.25), "0.25");
    EXPECT_EQ (screen::formatValue ("lockTimeOffset", -10.0), "-10.00");
    EXPECT_EQ (screen::formatValue ("mix", 0.5), "0.500");
    // Three decimals would give 2.500 and 3.000; the trailing zeros go, and so does a point with
    // nothing after it.
    EXPECT_EQ (screen::withTrimmedDecimals (2.5, 3), "2.5");
    EXPECT_EQ (screen::withTrimmedDecimals (3.0, 3), "3");
    // With no decimals the final zero belongs to the whole number and must stay.
    EXPECT_EQ (screen::withTrimmedDecimals (150.0, 0), "150");
}
} // namespace
