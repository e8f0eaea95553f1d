// Fuzzes the text a host or a user types for a parameter value. The input is one text; it is read
// by every parameter, through the parameter (as hosts do), through the plug-in's own text reader
// and through the editor's value entry.
//   Every reading is a finite value inside the parameter's range, the text shown for it reads back
//   to a value inside the range, the value entry refuses the text or reads it inside the range and
//   accepts the text it shows for that value, and setting it leaves the parameter finite and in range.

#include "FuzzChecks.h"
#include "editor/ScreenReadout.h"
#include "processor/ParameterText.h"

#include <cstddef>
#include <cstdint>

namespace
{
// What the editor's value entry makes of the text: NaN refuses it, anything else is applied.
void checkValueEntry (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    using kelvo::fuzz::check;
    const auto id = parameter.getParameterID();
    const auto entered = screen::parseValueText (parameter, text);

    if (std::isnan (entered))
        return;

    check (entered >= 0.0f && entered <= 1.0f, "an entered value is in [0, 1]",
           id + ": " + juce::String (entered));

    if (dynamic_cast<const juce::AudioParameterFloat*> (&parameter) == nullptr)
        return;

    const auto shown = screen::formatValue (id, parameter.convertFrom0to1 (entered));
    const auto again = screen::parseValueText (parameter, shown);
    check (!std::isnan (again) && again >= 0.0f && again <= 1.0f, "the value entry accepts the text it shows",
           id + ": " + shown);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace kelvo::fuzz;

    static auto& processor = makeLongLivedProcessor();

    // Text reaches a parameter through JUCE's wrappers and editor, which only ever make valid
    // strings (the VST3 wrapper converts the host's UTF-16); invalid UTF-8 never gets this far.
    // A typed value is short; longer inputs would only slow the search down.
    const auto* chars = reinterpret_cast<const char*> (data);
    if (size > 256 || !juce::CharPointer_UTF8::isValidString (chars, (int) size))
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

        checkValueEntry (*parameter, text);
        parameter->setValueNotifyingHost (normalised);
    }

    checkValuesInRange (processor);
    return 0;
}
