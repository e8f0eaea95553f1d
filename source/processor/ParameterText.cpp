/*
 * Converts float parameter values to display text and typed text back to values, choosing the
 * format by parameter ID. On the way out, long delays, the filter envelope and high frequencies
 * are handled first, and the rest take their decimals and unit from textFormFor. On the way back,
 * leadingNumber reads the number and only a seconds or kilo suffix rescales it; other units are
 * ignored.
 */
#include "processor/ParameterText.h"

#include "processor/ParameterIds.h"

namespace kelvo
{
namespace
{
    juce::String withDecimals (double value, int decimals)
    {
        // juce::String takes 0 decimals to mean as many as needed, so whole numbers have to be
        // rounded here.
        if (decimals <= 0)
            return juce::String (juce::roundToInt (value));

        return juce::String (value, decimals);
    }

    struct TextForm
    {
        int decimals;
        const char* unit; // nullptr: a bare number
    };

    TextForm textFormFor (const juce::String& parameterId)
    {
        if (parameterId == id::delayMs || parameterId == id::scAttack)
            return { 1, "ms" };
        if (parameterId == id::scRelease)
            return { 0, "ms" };
        if (parameterId == id::lockRing || parameterId == id::filterHz)
            return { 1, "Hz" };
        if (parameterId == id::outGain || parameterId == id::inGain)
            return { 1, "dB" };
        if (parameterId == id::lockTimeOffset)
            return { 2, "%" };

        // Parameters that reach this form, such as feedback and mix, move in steps of 0.001, hence
        // three decimals.
        return { 3, nullptr };
    }

    bool isFrequency (const juce::String& parameterId)
    {
        return parameterId == id::filterHz || parameterId == id::lockRing;
    }

    // The leading number of a text: an optional sign, digits and an optional decimal part.
    // Anything after it is ignored; a text without a number reads as 0.
    double leadingNumber (const juce::String& text)
    {
        auto p = text.getCharPointer();
        double sign = 1.0;

        if (*p == '+' || *p == '-')
            sign = (p.getAndAdvance() == '-') ? -1.0 : 1.0;

        double value = 0.0;
        bool anyDigit = false;

        for (; juce::CharacterFunctions::isDigit (*p); ++p)
        {
            value = value * 10.0 + (double) (*p - '0');
            anyDigit = true;
        }

        if (*p == '.')
        {
            ++p;
            for (double scale = 0.1; juce::CharacterFunctions::isDigit (*p); ++p, scale *= 0.1)
            {
                value += (double) (*p - '0') * scale;
                anyDigit = true;
            }
        }

        // A lone sign or point has no digit and gives 0, while "-.5" gives -0.5.
        return anyDigit ? sign * value : 0.0;
    }
} // namespace

juce::String parameterValueToText (const juce::String& parameterId, float value)
{
    const auto v = (double) value;

    // Decided on the value in rounded tenths, as it would be shown: 999.96 rounds to 10000 tenths
    // and reads "1.00 s" instead of "1000.0 ms".
    if (parameterId == id::delayMs && juce::roundToInt (v * 10.0) > 9999)
        return withDecimals (v * 0.001, 2) + " s";

    if (parameterId == id::filterEnv)
        return (v > 0.0 ? "+" : "") + withDecimals (v, 2) + " oct";

    if (isFrequency (parameterId) && v >= 1000.0)
        return juce::String (juce::roundToInt (v)) + " Hz";

    const auto form = textFormFor (parameterId);
    const auto number = withDecimals (v, form.decimals);
    return form.unit == nullptr ? number : number + " " + form.unit;
}

float parameterTextToValue (const juce::String& parameterId, const juce::String& text)
{
    // leadingNumber does not skip spaces, so the trim has to come first; lower case lets "KHZ" or
    // "S" match below.
    const auto cleaned = text.trim().toLowerCase();
    auto value = leadingNumber (cleaned);

    if (parameterId == id::delayMs)
    {
        // "ms" also ends in "s" and has to be excluded: "1.5 s" becomes 1500, "250 ms" stays 250.
        if (cleaned.endsWith ("s") && !cleaned.endsWith ("ms"))
            value *= 1000.0;
    }
    else if (isFrequency (parameterId) && cleaned.containsChar ('k'))
    {
        value *= 1000.0;
    }

    return (float) value;
}
} // namespace kelvo
