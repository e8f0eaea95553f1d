/*
 * Connects parameter names and values typed as text to the parameters of a hosted plug-in. A name
 * is checked against the plug-in's own ID table and then matched to whichever form of ID the host
 * reports. A value is looked up in the parameter's list of choices if it has one, and otherwise
 * passed to the parameter's own text conversion. Failures come back as a null pointer or an error
 * text.
 */
#include "HostedParameters.h"

#include "processor/ParameterIds.h"

namespace kelvo::render
{
namespace
{
    // What JUCE's VST3 wrapper publishes as a parameter's ID: the hash of its string ID,
    // without the sign bit.
    juce::String vst3IdFor (const juce::String& parameterId)
    {
        // The cast to unsigned keeps the printed number positive: a hash of -1 becomes 2147483647.
        const auto hash = (juce::uint32) parameterId.hashCode() & 0x7fffffffu;
        return juce::String (hash);
    }

    bool isKnownId (const juce::String& parameterId)
    {
        for (auto* known : parameterIds)
            if (parameterId == known)
                return true;
        return false;
    }

    // JUCE's hosted VST3 parameters list no value strings, so they are read back one step at a time.
    juce::StringArray valueStringsOf (juce::AudioProcessorParameter& parameter)
    {
        if (auto strings = parameter.getAllValueStrings(); !strings.isEmpty())
            return strings;

        juce::StringArray strings;
        const auto steps = parameter.getNumSteps();

        // At least two steps keep the divisor above zero, and the upper limit leaves out
        // parameters that report a huge step count because they are continuous. Three steps are
        // read at 0, 0.5 and 1.
        if (parameter.isDiscrete() && steps >= 2 && steps <= 1000)
            for (int i = 0; i < steps; ++i)
                strings.add (parameter.getText ((float) i / (float) (steps - 1), 1024));

        return strings;
    }

    // Looks only at the start, so "-.5" and "250 ms" pass while "ms 250" fails. Empty text stops
    // at the terminating null and fails too.
    bool startsWithNumber (const juce::String& text)
    {
        auto p = text.trim().getCharPointer();
        if (*p == '+' || *p == '-')
            ++p;
        if (*p == '.')
            ++p;
        return juce::CharacterFunctions::isDigit (*p);
    }
} // namespace

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& plugin, const juce::String& parameterId)
{
    // Checked before the search, so a raw hash or an ID missing from the table is refused even if
    // the host has such a parameter.
    if (!isKnownId (parameterId))
        return nullptr;

    // The VST3 host names a parameter by its hashed identifier, the LV2 host by its property URI.
    const auto hashed = vst3IdFor (parameterId);

    for (auto* parameter : plugin.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (const auto hostedId = withId->getParameterID();
                hostedId == parameterId || hostedId == hashed || hostedId.endsWith (":" + parameterId))
                return parameter;

    return nullptr;
}

juce::String listParameterIds()
{
    juce::StringArray ids;
    for (auto* parameterId : parameterIds)
        ids.add (parameterId);
    return ids.joinIntoString (", ");
}

ParsedValue parseParameterText (juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    const auto choices = valueStringsOf (parameter);

    if (!choices.isEmpty())
    {
        const auto index = choices.indexOf (text.trim(), true);
        const bool isSwitch = choices.size() == 2;
        const auto switchIndex =
            juce::StringArray{ "off", "false", "no", "0" }.contains (text.trim(), true)  ? 0
            : juce::StringArray{ "on", "true", "yes", "1" }.contains (text.trim(), true) ? 1
                                                                                         : -1;
        // The parameter's own strings win over the switch words: if its list were "On, Off",
        // typing "on" would give index 0, not 1.
        const auto chosen = index >= 0 ? index : (isSwitch ? switchIndex : -1);

        if (chosen < 0)
            return { 0.0f, "'" + text + "' is not one of: " + choices.joinIntoString (", ") +
                               (isSwitch ? " (or on/off)" : "") };

        // Choices are spread evenly over 0 to 1, so index 2 of 5 gives 2 / 4 = 0.5.
        return { (float) chosen / (float) (choices.size() - 1), {} };
    }

    // getValueForText returns a plain float and cannot report failure, so text that is no number
    // has to be caught before it.
    if (!startsWithNumber (text))
        return { 0.0f, "'" + text + "' is not a number" };

    return { parameter.getValueForText (text), {} };
}
} // namespace kelvo::render
