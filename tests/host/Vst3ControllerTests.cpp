// What a VST3 host reads from the built module's edit controller about the parameters.

#include "processor/ParameterIds.h"
#include "support/HostedVst3Controller.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
using namespace Steinberg;
using kelvo::test::HostedController;

// VST3 text is an array of 16-bit units, which JUCE reads through its own UTF-16 character type,
// hence the cast. Reading stops at the terminating zero.
juce::String textOf (const Vst::String128 text)
{
    return juce::String (
        juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

template <std::size_t size>
std::vector<juce::String> namesOf (const std::array<const char*, size>& names)
{
    return { names.begin(), names.end() };
}

TEST (Vst3Controller, ChoiceParametersAreListsWithATextForEveryStep)
{
    // Keyed by the title the host is shown, not by parameter id, so a renamed parameter needs its
    // key changed here.
    const std::map<juce::String, std::vector<juce::String>> choices{
        { "Division", namesOf (kelvo::divisionNames) },
        { "Filter Type", namesOf (kelvo::filterTypeNames) },
        { "Duck Source", namesOf (kelvo::keySourceNames) },
    };

    HostedController host;
    ASSERT_NE (host.controller, nullptr);
    ASSERT_EQ (host.controller->getParameterCount(), 24);

    int lists = 0;

    for (int32 i = 0; i < host.controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        ASSERT_EQ (host.controller->getParameterInfo (i, info), kResultOk);
        const auto title = textOf (info.title);
        const auto isList = (info.flags & Vst::ParameterInfo::kIsList) != 0;
        const auto choice = choices.find (title);

        if (choice == choices.end())
        {
            // A parameter absent from the map must not be a list, so a new choice parameter fails
            // here until it has an entry.
            EXPECT_FALSE (isList) << title;
            continue;
        }

        ++lists;
        EXPECT_TRUE (isList) << title;
        EXPECT_NE (info.flags & Vst::ParameterInfo::kCanAutomate, 0) << title;
        const auto& names = choice->second;
        // Ends the test on a mismatch, because the loop below indexes the names by step.
        ASSERT_EQ (info.stepCount, (int32) names.size() - 1) << title;

        for (int32 step = 0; step <= info.stepCount; ++step)
        {
            Vst::String128 text{};
            // Three names give a stepCount of 2, so the steps are asked for at 0, 0.5 and 1.
            const auto normalised = (Vst::ParamValue) step / info.stepCount;
            ASSERT_EQ (host.controller->getParamStringByValue (info.id, normalised, text), kResultOk);
            EXPECT_EQ (textOf (text), names[(size_t) step]) << title << " step " << step;
        }
    }

    // Catches an expected choice that no parameter's title matched, which the loop alone would
    // pass over.
    EXPECT_EQ (lists, (int) choices.size());
}
} // namespace
