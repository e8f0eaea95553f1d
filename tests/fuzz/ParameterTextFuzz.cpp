// Fuzzes the text a host or a user types for a parameter value. The input is one text; it is read
// by every parameter, through the parameter (as hosts do) and through the plug-in's own text reader.
//   Every reading is a finite value inside the parameter's range, the text shown for it reads back
//   to a value inside the range, and setting it leaves the parameter finite and in range.

#include "FuzzChecks.h"
#include "processor/ParameterText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace kelvo::fuzz;

    static auto& processor = makeLongLivedProcessor();

    // Text reaches a parameter through JUCE's wrappers and editor, which only ever make valid
    // strings (the VST3 wrapper converts the host's UTF-16); invalid UTF-8 never gets this far.
    const auto* chars = reinterpret_cast<const char*> (data);
    if (size > 4096 || !juce::CharPointer_UTF8::isValidString (chars, (int) size))
        return -1;

    const auto text = juce::String::fromUTF8 (chars, (int) size);

    for (auto* hostParameter : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (hostParameter);
        check (parameter != nullptr, "every parameter is ranged");
        const auto id = parameter->getParameterID();

        const auto normalised = parameter->getValueForText (text);
        check (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f,
               "text reads as a normalised value in [0, 1]", id + ": " + juce::String (normalised));

        if (dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr)
        {
            const auto plain = kelvo::parameterTextToValue (id, text);
            check (!std::isnan (plain), "the text reader never gives NaN", id);
        }

        const auto shown = parameter->getText (normalised, 1024);
        const auto reread = parameter->getValueForText (shown);
        check (std::isfinite (reread) && reread >= 0.0f && reread <= 1.0f,
               "the shown text reads back in range", id + ": " + shown);

        parameter->setValueNotifyingHost (normalised);
    }

    checkValuesInRange (processor);
    return 0;
}
