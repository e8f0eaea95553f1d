/*
 * Turns preset files into state trees and back, with strict checks in between. On a load,
 * readPresetFile parses the XML and settles the lock and input gain entries; its result still has
 * to pass isValidPresetTree, which tests each value with isDecimalNumber. That test first scans
 * the text for its form and size, then lets JUCE convert it only if the size is near a double's
 * range. For a save, cleanPresetName supplies the name findFreePresetFile expects, and the file
 * found there is the target for writePresetFile.
 */
#include "state/PresetFile.h"

#include "processor/ParameterIds.h"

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

    bool hasFiniteValue (const std::string& text, const DecimalOrder& order)
    {
        // Orders far outside a double's range are settled here, so the parser below only ever
        // sees exponents of sensible size. Below the smallest double a number reads as zero.
        constexpr long long beyondLargest = 310, belowSmallest = -400;

        if (!order.has_value() || *order < belowSmallest)
            return true;

        // The largest double is about 1.8e308, which has order 309. That order holds both finite
        // and infinite cases, so it goes on to the parser; 310 and up cannot fit.
        if (*order >= beyondLargest)
            return false;

        return std::isfinite (juce::String (text).getDoubleValue());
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

bool isValidPresetTree (const juce::ValueTree& tree, const juce::Identifier& stateType)
{
    if (!tree.hasType (stateType))
        return false;

    std::set<juce::String> seenIds;

    for (const auto& child : tree)
    {
        const auto parameterId = child[idProperty].toString();

        // insert reports false in second for an id already seen, so a repeated id fails the whole
        // tree.
        if (parameterId.isEmpty() || !seenIds.insert (parameterId).second)
            return false;

        if (!child.hasProperty (valueProperty) || !isDecimalNumber (child[valueProperty].toString()))
            return false;
    }

    return true;
}

juce::ValueTree readPresetFile (const juce::File& file, const juce::Identifier& stateType)
{
    const auto document = juce::parseXML (file);

    if (document == nullptr || !document->hasTagName (stateType.toString()))
        return {};

    auto tree = juce::ValueTree::fromXml (*document);

    // Overrides whatever the file stores for the lock. A file without a lock entry gets none
    // added.
    if (auto lockChild = tree.getChildWithProperty (idProperty, id::lock); lockChild.isValid())
        lockChild.setProperty (valueProperty, 0.0, nullptr);

    // Only a missing input gain is filled in; a stored one keeps its value.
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
