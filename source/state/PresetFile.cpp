#include "state/PresetFile.h"

#include "processor/ParameterIds.h"
#include "state/OutsideXml.h"

#include <cmath>
#include <optional>
#include <set>
#include <string>

namespace kelvo::preset
{
namespace
{
    const juce::Identifier paramType{ "PARAM" };
    const juce::Identifier idProperty{ "id" };
    const juce::Identifier valueProperty{ "value" };

    bool isDigit (char c)
    {
        return c >= '0' && c <= '9';
    }

    // Where a decimal number's leading significant digit sits: the value lies in
    // [10^(order - 1), 10^order). Empty for a number whose digits are all zero.
    using DecimalOrder = std::optional<long long>;

    // Matches the whole text against  [+-] digits [. digits] [(e|E) [+-] digits]  with at least one
    // mantissa digit, and reports the order of the number it spells.
    std::optional<DecimalOrder> scanDecimal (const std::string& text)
    {
        size_t i = 0;
        const auto atDigit = [&] { return i < text.size() && isDigit (text[i]); };

        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;

        long long integerDigits = 0, leadingFractionZeros = 0;
        bool anyDigit = false, nonZeroInInteger = false, nonZeroInFraction = false;

        for (; atDigit(); ++i)
        {
            anyDigit = true;
            nonZeroInInteger = nonZeroInInteger || text[i] != '0';
            // Counting starts at the first non-zero digit, so "007" has one integer digit, not
            // three.
            integerDigits += nonZeroInInteger ? 1 : 0;
        }

        if (i < text.size() && text[i] == '.')
            for (++i; atDigit(); ++i)
            {
                anyDigit = true;
                nonZeroInFraction = nonZeroInFraction || text[i] != '0';
                leadingFractionZeros += nonZeroInFraction ? 0 : 1;
            }

        // Digits on one side of the point are enough: "5." and ".5" pass, while "." and a lone
        // sign stop here.
        if (!anyDigit)
            return std::nullopt;

        long long exponent = 0;

        if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
        {
            ++i;
            const bool negative = i < text.size() && text[i] == '-';

            if (i < text.size() && (text[i] == '+' || text[i] == '-'))
                ++i;

            if (!atDigit())
                return std::nullopt;

            // The cap keeps exponent * 10 from overflowing however many digits follow.
            // "1e99999999999" stops at 1e9, which is still far beyond the limits in
            // hasFiniteValue.
            constexpr long long saturation = 1'000'000'000;

            for (; atDigit(); ++i)
                exponent = std::min (saturation, exponent * 10 + (text[i] - '0'));

            exponent = negative ? -exponent : exponent;
        }

        // Anything left over, such as the "x" in "1.5x" or a second point, makes the whole text
        // invalid.
        if (i != text.size())
            return std::nullopt;

        // "12.5e3" has two integer digits and exponent 3, so its order is 5: 12500 lies in [10^4,
        // 10^5).
        if (nonZeroInInteger)
            return DecimalOrder{ integerDigits + exponent };

        // "0.05" has one zero after the point, so its order is -1: 0.05 lies in [10^-2, 10^-1).
        if (nonZeroInFraction)
            return DecimalOrder{ exponent - leadingFractionZeros };

        // An empty inner value means a well-formed zero such as "0.00e7", unlike the std::nullopt
        // above, which means malformed text. Callers must test the outer optional first.
        return DecimalOrder{};
    }

    // Below the smallest double a number reads as zero, as do all zeros, whatever the exponent.
    bool readsAsZero (const DecimalOrder& order)
    {
        constexpr long long belowSmallest = -400;
        return !order.has_value() || *order < belowSmallest;
    }

    bool hasFiniteValue (const std::string& text, const DecimalOrder& order)
    {
        // Orders far outside a double's range are settled here, so the parser below only ever
        // sees exponents of sensible size.
        constexpr long long beyondLargest = 310;

        if (readsAsZero (order))
            return true;

        if (*order >= beyondLargest)
            return false;

        return std::isfinite (juce::String (text).getDoubleValue());
    }

    // How much of the text JUCE's number reader takes: a sign, digits with an optional fraction
    // and an exponent where digits follow its letter.
    size_t lengthOfLeadingNumber (const std::string& text)
    {
        size_t i = 0;
        const auto isSignAt = [&] (size_t at)
        { return at < text.size() && (text[at] == '+' || text[at] == '-'); };
        const auto isDigitAt = [&] (size_t at) { return at < text.size() && isDigit (text[at]); };
        const auto skipDigits = [&]
        {
            while (isDigitAt (i))
                ++i;
        };

        i += isSignAt (i) ? 1 : 0;
        skipDigits();

        if (i < text.size() && text[i] == '.')
        {
            ++i;
            skipDigits();
        }

        if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
        {
            const auto digitsAt = i + 1 + (isSignAt (i + 1) ? 1 : 0);

            if (isDigitAt (digitsAt))
            {
                i = digitsAt;
                skipDigits();
            }
        }

        return i;
    }

    // JUCE reads "nan" and "inf", in any case and after a sign, before it looks for digits.
    bool spellsNotANumberOrInfinity (const std::string& text)
    {
        const auto word =
            juce::String (text.substr (text.starts_with ('+') || text.starts_with ('-') ? 1 : 0, 3));
        return word.equalsIgnoreCase ("nan") || word.equalsIgnoreCase ("inf");
    }

    void appendParameter (juce::ValueTree& tree, const char* parameterId, double value)
    {
        juce::ValueTree child (paramType);
        child.setProperty (idProperty, parameterId, nullptr);
        child.setProperty (valueProperty, value, nullptr);
        tree.appendChild (child, nullptr);
    }
} // namespace

bool isDecimalNumber (const juce::String& text)
{
    const auto trimmed = text.trim().toStdString();
    const auto order = scanDecimal (trimmed);
    return order.has_value() && hasFiniteValue (trimmed, *order);
}

std::optional<double> finiteValueOf (const juce::var& value)
{
    if (!value.isString())
    {
        const auto number = (double) value;
        return std::isfinite (number) ? std::optional (number) : std::nullopt;
    }

    const auto text = value.toString().trimStart().toStdString();

    if (spellsNotANumberOrInfinity (text))
        return std::nullopt;

    const auto number = text.substr (0, lengthOfLeadingNumber (text));
    const auto order = scanDecimal (number);

    if (!order.has_value())
        return 0.0;

    if (!hasFiniteValue (number, *order))
        return std::nullopt;

    // JUCE's reader would overflow its exponent on "0e99999999999" or "1e-99999999999".
    if (readsAsZero (*order))
        return 0.0;

    return juce::String (number).getDoubleValue();
}

bool convertValuesToNumbers (juce::ValueTree& tree)
{
    for (auto child : tree)
    {
        if (!child.hasProperty (valueProperty))
            continue;

        const auto number = finiteValueOf (child[valueProperty]);

        if (!number.has_value())
            return false;

        child.setProperty (valueProperty, *number, nullptr);
    }

    return true;
}

bool isValidPresetTree (const juce::ValueTree& tree, const juce::Identifier& stateType)
{
    if (!tree.hasType (stateType))
        return false;

    std::set<juce::String> seenIds;

    for (const auto& child : tree)
    {
        const auto parameterId = child[idProperty].toString();

        if (parameterId.isEmpty() || !seenIds.insert (parameterId).second)
            return false;

        if (!child.hasProperty (valueProperty))
            return false;

        // A tree built in memory may hold numbers rather than text; those are checked as numbers,
        // since turning a NaN into text is undefined in JUCE.
        const auto& value = child[valueProperty];

        if (value.isString() ? !isDecimalNumber (value.toString()) : !finiteValueOf (value).has_value())
            return false;
    }

    return true;
}

juce::ValueTree readPresetFile (const juce::File& file, const juce::Identifier& stateType)
{
    const auto document = outsidexml::parseFile (file);

    if (document == nullptr || !document->hasTagName (stateType.toString()))
        return {};

    auto tree = juce::ValueTree::fromXml (*document);

    if (auto lockChild = tree.getChildWithProperty (idProperty, id::lock); lockChild.isValid())
        lockChild.setProperty (valueProperty, 0.0, nullptr);

    if (tree.isValid() && !tree.getChildWithProperty (idProperty, id::inGain).isValid())
        appendParameter (tree, id::inGain, 0.0);

    return tree;
}

juce::String cleanPresetName (const juce::String& name)
{
    // Trimmed again after cleaning: a name such as "? ?" would otherwise leave only spaces.
    return juce::File::createLegalFileName (name.trim()).trim();
}

juce::File findFreePresetFile (const juce::File& folder, const juce::String& cleanedName,
                               const juce::String& extension)
{
    // The extension is appended as text, so a name with a dot keeps it: "Pad 1.5" does not lose
    // its ".5". The name must already be cleaned, since getChildFile would read separators in it
    // as a path.
    const auto file = folder.getChildFile (cleanedName + extension);
    return file.exists() ? file.getNonexistentSibling (true) : file;
}

bool writePresetFile (const juce::XmlElement& document, const juce::File& target)
{
    // Its destructor deletes the temporary file, which also covers the early returns below.
    const juce::TemporaryFile temporary (target);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (!out.openedOk())
            return false;

        document.writeTo (out);
        // The stream buffers its output, so a full disk may only show once the buffer is flushed;
        // the status is therefore read afterwards.
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // Runs after the block above has closed the stream, because an open file cannot be moved on
    // every platform.
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace kelvo::preset
