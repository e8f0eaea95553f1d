/*
 * Converts parameter values to display text, and typed text back to normalised values. Formatting
 * looks up a number of decimals per parameter and hands the value to one shared number writer.
 * Parsing splits the text into a leading number and a unit suffix, scales by the unit, then
 * clamps, snaps and normalises with the parameter's own range; choice parameters are matched by
 * name instead. Text that cannot be accepted becomes NaN, so callers must test for that before
 * using the result. The readout reads the live values in the processor's state, and nothing is
 * stored here between calls.
 */
#include "editor/ScreenReadout.h"

#include "processor/DelayProcessor.h"
#include "processor/ParameterIds.h"
#include "state/PresetFile.h"

#include <cmath>
#include <limits>

namespace screen
{
namespace
{
    using kelvo::id::delayMs;
    using kelvo::id::division;

    bool isOneOf (const juce::String& parameterId, std::initializer_list<const char*> ids)
    {
        for (auto* candidate : ids)
            if (parameterId == candidate)
                return true;

        return false;
    }

    // Serves formatValue only. readoutText sets its own decimals for each parameter, so a change
    // of precision here does not reach the screen's strip.
    int formatterDecimals (const juce::String& parameterId)
    {
        using namespace kelvo::id;

        if (parameterId == scRelease)
            return 0;
        if (isOneOf (parameterId, { delayMs, lockRing, filterHz, scAttack, outGain, inGain }))
            return 1;
        if (isOneOf (parameterId, { filterEnv, lockTimeOffset }))
            return 2;

        return 3;
    }

    // Lies outside 0 to 1, so it cannot be mistaken for a parsed value. Test for it with
    // std::isnan, since it compares unequal to itself.
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

    // The longest start of the text that is one whole decimal number, read with the same strict
    // reader as preset files: digits are required, and so is an exponent's.
    int leadingNumberLength (const juce::String& text)
    {
        // Counting down from the full length makes the first match the longest. For "2.5k" the
        // length 4 fails and 3 matches, leaving "k" as the suffix; for "1e" only "1" matches.
        for (auto length = text.length(); length > 0; --length)
            if (!juce::CharacterFunctions::isWhitespace (text[length - 1]) &&
                kelvo::preset::isDecimalNumber (text.substring (0, length)))
                return length;

        return 0;
    }

    float parseChoice (const juce::AudioParameterChoice& choice, const juce::String& text)
    {
        // The false keeps the comparison case-sensitive; only outer whitespace is forgiven. An
        // unknown name gives -1.
        const auto index = choice.choices.indexOf (text.trim(), false);

        if (index < 0)
            return notANumber;

        return choice.convertTo0to1 ((float) index);
    }

    // Both suffix and unit must arrive in lower case. "2.5k" for a frequency gives 2500, and
    // "0.3s" for a time gives 300.
    std::optional<double> scaledByUnit (double value, const juce::String& suffix, const juce::String& unit)
    {
        if (unit == "hz" && (suffix == "khz" || suffix == "k"))
            return value * 1000.0;
        if (unit == "ms" && suffix == "s")
            return value * 1000.0;
        // A bare number is taken to be in the parameter's own unit. A parameter without a unit has
        // an empty one here, so any suffix on it is refused.
        if (suffix.isNotEmpty() && suffix != unit)
            return std::nullopt;

        return value;
    }
} // namespace

juce::String screenNameFor (const juce::String& parameterId)
{
    return (parameterId == delayMs || parameterId == division) ? juce::String (timeName) : parameterId;
}

juce::String withDecimals (double value, int decimals)
{
    // JUCE's String constructor takes 0 decimals to mean as many as needed, so whole numbers are
    // rounded separately: 99.6 gives "100".
    if (decimals <= 0)
        return juce::String (juce::roundToInt (value));

    return juce::String (value, decimals);
}

juce::String withTrimmedDecimals (double value, int decimals)
{
    auto text = withDecimals (value, decimals);

    // Without the test for a point, "100" would lose its zeros and become "1". With it, "2.50"
    // becomes "2.5" and "3.00" becomes "3".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    return text;
}

juce::String formatValue (const juce::String& parameterId, double plainValue)
{
    return withDecimals (plainValue, formatterDecimals (parameterId));
}

juce::String expectedUnit (const juce::String& parameterId)
{
    using namespace kelvo::id;

    if (isOneOf (parameterId, { delayMs, scAttack, scRelease }))
        return "ms";
    if (isOneOf (parameterId, { lockRing, filterHz }))
        return "Hz";
    if (isOneOf (parameterId, { outGain, inGain }))
        return "dB";
    if (parameterId == filterEnv)
        return "oct";
    if (parameterId == lockTimeOffset)
        return "%";

    return {};
}

float parseValueText (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    // Choices come before any number reading, because a choice name that begins with a digit would
    // otherwise be split into number and suffix.
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return parseChoice (*choice, text);

    const auto trimmed = text.trim();
    const auto numberLength = leadingNumberLength (trimmed);

    if (numberLength == 0)
        return notANumber;

    // Read without JUCE's number reader, which overflows its exponent on texts like "0e99999999999".
    const auto number = kelvo::preset::finiteValueOf (trimmed.substring (0, numberLength));

    if (!number.has_value())
        return notANumber;

    const auto suffix = trimmed.substring (numberLength).trim().toLowerCase();
    const auto value =
        scaledByUnit (*number, suffix, expectedUnit (parameter.getParameterID()).toLowerCase());

    // Checked before clamping, so a number too large for a float, such as 1e39, is refused, while
    // 1e30 passes and is clamped to the end of the range.
    if (!value.has_value() || !std::isfinite (*value) || !std::isfinite ((float) *value))
        return notANumber;

    const auto& range = parameter.getNormalisableRange();
    // The range's limits and steps apply to plain values, so clamping and snapping must come
    // before normalising.
    return range.convertTo0to1 (
        range.snapToLegalValue ((float) juce::jlimit ((double) range.start, (double) range.end, *value)));
}

std::optional<juce::String> readoutText (const juce::String& screenName, const DelayProcessor& processor)
{
    using namespace kelvo::id;

    if (screenName.isEmpty())
        return std::nullopt;

    const auto& state = processor.presetState;

    if (screenName == timeName)
    {
        // Sync on shows the division's name; sync off, or a missing sync or division parameter,
        // falls back to the delay in milliseconds.
        const auto* syncValue = state.getRawParameterValue (kelvo::id::sync);
        const auto* divisionParameter = state.getParameter (division);
        const auto* delayValue = state.getRawParameterValue (delayMs);

        if (syncValue != nullptr && divisionParameter != nullptr && syncValue->load() > 0.5f)
            return divisionParameter->getCurrentValueAsText();
        if (delayValue == nullptr)
            return std::nullopt;

        return withDecimals (delayValue->load(), 1) + " ms";
    }

    const auto* raw = state.getRawParameterValue (screenName);

    if (raw == nullptr)
        return std::nullopt;

    const auto v = (double) raw->load();

    // Shows the resulting loop length from the processor, not the parameter's own value, which is
    // typed and formatted as a percentage.
    if (screenName == lockTimeOffset)
        return withDecimals (processor.getLockedLoopMs(), 1) + " ms";
    // A negative number brings its own sign, so only the plus is added: 1.5 reads "+1.50 oct" and
    // zero reads "0.00 oct".
    if (screenName == filterEnv)
        return juce::String (v > 0.0 ? "+" : "") + withDecimals (v, 2) + " oct";
    if (isOneOf (screenName, { filterHz, lockRing }))
        return withDecimals (v, 1) + " Hz";
    if (screenName == scAttack)
        return withDecimals (v, 1) + " ms";
    if (screenName == scRelease)
        return withDecimals (v, 0) + " ms";
    if (screenName == outGain)
        return withDecimals (v, 1) + " dB";

    return withDecimals (v, 3);
}
} // namespace screen
