/*
 * Edits the Turtle text of a plug-in description by matching exact line shapes, without parsing
 * it. Both public functions return the whole edited text, or an empty string when the text lacks
 * the expected form, so a caller has to test the result before writing it. The scale-point pass
 * relies on a parameter's name line coming before its rdf:value lines.
 */
#include "PluginTurtle.h"

namespace kelvo::lv2meta
{
namespace
{
    juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor,
                                               const juce::String& parameterId)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                if (ranged->getParameterID() == parameterId)
                    return ranged;

        return nullptr;
    }

    // The plug-in's value at an enumeration's step, written as the helper writes numbers.
    juce::String valueOfStep (const juce::RangedAudioParameter& parameter, int step)
    {
        const auto lastStep = parameter.getNumSteps() - 1;
        // With 11 steps, step 3 becomes 3 / 10 = 0.3, which the parameter's range then turns into
        // its own units.
        return juce::String (parameter.convertFrom0to1 ((float) step / (float) lastStep));
    }
} // namespace

juce::String withDelayClass (const juce::String& turtle)
{
    const juce::String bareClass ("\ta lv2:Plugin ;"), delayClass ("\ta lv2:Plugin, lv2:DelayPlugin ;");

    // Completed text no longer contains the bare class line, so without this early return a second
    // run would end in the failure below.
    if (turtle.contains (delayClass))
        return turtle;

    if (!turtle.contains (bareClass))
        return {};

    return turtle.replace (bareClass, delayClass);
}

juce::String withScalePointsAtValues (const juce::String& dspTurtle, juce::AudioProcessor& processor)
{
    juce::StringArray lines;
    lines.addLines (dspTurtle);

    juce::RangedAudioParameter* parameter = nullptr;
    int step = 0;

    for (auto& line : lines)
    {
        // A parameter's description starts with its name alone on a line: "plug:division".
        if (line.startsWith ("plug:") && !line.containsChar (' ') && !line.containsChar ('\t'))
        {
            // An unknown name gives null here, which becomes an error only if an rdf:value line
            // follows.
            parameter = findParameter (processor, line.fromFirstOccurrenceOf ("plug:", false, false));
            step = 0;
            continue;
        }

        const juce::String pointValue ("\t\trdf:value ");

        if (!line.startsWith (pointValue))
            continue;

        if (parameter == nullptr || step >= parameter->getNumSteps())
            return {};

        // Points are matched by order alone: the old number is dropped and the first point takes
        // step 0.
        line = pointValue + valueOfStep (*parameter, step++) + " ;";
    }

    return lines.joinIntoString ("\n") + "\n";
}
} // namespace kelvo::lv2meta
