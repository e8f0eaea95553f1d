/*
 * Describes the plug-in's parameters to an NKS host as one metadata document with three parts: a
 * performance page, named groups for browsing, and display attributes. createMetadata assembles
 * the parts, and each part names a parameter by the number nksParameterId derives from its ID
 * string, so the three agree on which parameter is meant. Pages and groups go through makeSection,
 * which also looks up the short display name. Nothing is kept between calls; every call builds a
 * fresh document from the constants here.
 */
#include "nks/NksParameterPages.h"

#include "processor/ParameterIds.h"

#include <juce_core/juce_core.h>

#include <string_view>
#include <utility>

namespace vantrel::nks
{
namespace
{
    namespace v1 = ::nks::metadata::v1;
    using v1::parameter_descriptive_info::Attributes;
    using v1::parameter_descriptive_info::Style;
    using v1::parameter_descriptive_info::Type;

    // Short enough for a controller's display; the section name tells the two "Amount"s apart.
    constexpr std::pair<std::string_view, const char*> shortNames[]{
        { kelvo::id::delayMs, "Time" },      { kelvo::id::division, "Division" },
        { kelvo::id::sync, "Sync" },         { kelvo::id::feedback, "Feedback" },
        { kelvo::id::lock, "Active" },       { kelvo::id::lockTimeOffset, "Loop" },
        { kelvo::id::lockSat, "Sat" },       { kelvo::id::lockRing, "Ring" },
        { kelvo::id::lockJitter, "Jitter" }, { kelvo::id::filterType, "Type" },
        { kelvo::id::filterHz, "Freq" },     { kelvo::id::filterRes, "Reso" },
        { kelvo::id::filterEnv, "Env" },     { kelvo::id::width, "Width" },
        { kelvo::id::pingPong, "Ping" },     { kelvo::id::mix, "Mix" },
        { kelvo::id::outGain, "Amount" },    { kelvo::id::inGain, "Input" },
        { kelvo::id::scDuck, "Amount" },     { kelvo::id::scAttack, "Attack" },
        { kelvo::id::scRelease, "Release" }, { kelvo::id::scSource, "Source" },
        { kelvo::id::srcMute, "Mute Src" },
    };

    std::string shortNameOf (std::string_view parameterId)
    {
        for (const auto& [id, name] : shortNames)
            if (id == parameterId)
                return name;

        // An ID without a row in the table gets an empty name and no error, so a parameter added
        // to a page needs a row above too.
        return {};
    }

    std::vector<v1::Section> performancePage()
    {
        namespace id = kelvo::id;
        // Four sections of four fill the 16 entries that validate allows on this page; a
        // seventeenth would be refused with code 12.
        return { makeSection ("Delay", { id::delayMs, id::division, id::sync, id::feedback }),
                 makeSection ("Lock", { id::lock, id::lockTimeOffset, id::lockSat, id::lockRing }),
                 makeSection ("Filter", { id::filterType, id::filterHz, id::filterRes, id::filterEnv }),
                 makeSection ("Output", { id::width, id::pingPong, id::mix, id::outGain }) };
    }

    v1::Group group (const std::string& name, std::initializer_list<const char*> parameterIds)
    {
        // The group's single section repeats its name, and the names passed in must differ from
        // one another, since validate rejects duplicates with code 15.
        return { name, { makeSection (name, parameterIds) } };
    }

    std::vector<v1::Group> navigationGroups()
    {
        namespace id = kelvo::id;
        return { group ("Delay", { id::delayMs, id::division, id::sync, id::feedback, id::pingPong, id::width,
                                   id::srcMute }),
                 group ("Lock", { id::lock, id::lockTimeOffset, id::lockSat, id::lockRing, id::lockJitter }),
                 group ("Filter", { id::filterType, id::filterHz, id::filterRes, id::filterEnv }),
                 group ("Duck", { id::scDuck, id::scAttack, id::scRelease, id::scSource }),
                 group ("Output", { id::inGain, id::mix, id::outGain }) };
    }

    void describe (v1::DescriptiveInfo& info, std::initializer_list<const char*> parameterIds,
                   const Attributes& attributes)
    {
        for (const auto* id : parameterIds)
            info.insert (nksParameterId (id), attributes);
    }

    // Display values follow each parameter's own value order. The bypass parameter is the host's, not a
    // control, so it is left out.
    v1::DescriptiveInfo descriptiveInfo()
    {
        namespace id = kelvo::id;
        v1::DescriptiveInfo info;
        describe (info,
                  { id::delayMs, id::feedback, id::lockSat, id::lockRing, id::filterHz, id::filterRes,
                    id::mix, id::scDuck, id::scAttack, id::scRelease, id::outGain, id::inGain },
                  Attributes (Type::continuous, Style::knob, 0));
        describe (info, { id::lockTimeOffset, id::filterEnv, id::width },
                  Attributes (Type::continuousBipolar, Style::knob, 0));
        describe (info, { id::lock, id::pingPong, id::lockJitter, id::srcMute },
                  Attributes (Type::toggle, Style::power, { "Off", "On" }));
        describe (info, { id::sync }, Attributes (Type::toggle, Style::tempoSync, { "Free", "Sync" }));
        describe (info, { id::scSource },
                  Attributes (Type::toggle, Style::value, { "Internal", "External" }));
        // Eleven names for the indices 0 to 10 to which the processor clamps the division; a
        // name's place in the list is its index, so 1/4 stands for index 6.
        describe (info, { id::division },
                  Attributes (Type::discrete, Style::menu,
                              { "1/16", "1/8T", "1/16.", "1/8", "1/4T", "1/8.", "1/4", "1/2T", "1/4.", "1/2",
                                "1/1" }));
        // The order matches responseWeightsFor in the processor, where 0 is high-pass, 1 low-pass
        // and 2 notch.
        describe (info, { id::filterType },
                  Attributes (Type::discrete, Style::menu, { "HP", "LP", "Notch" }));
        return info;
    }
} // namespace

std::uint32_t nksParameterId (const char* parameterId)
{
    // Each step multiplies by 31 and adds the next character, so "ab" gives 97 * 31 + 98 = 3105.
    // The cast to unsigned keeps the bits of a negative hash.
    const auto hash = static_cast<std::uint32_t> (juce::String::fromUTF8 (parameterId).hashCode());
    return hash & 0x7FFFFFFFu;
}

v1::Section makeSection (std::string name, std::initializer_list<const char*> parameterIds)
{
    v1::Section section{ std::move (name), {} };

    // A null ID still adds an entry, which keeps the slots after it in place. The test has to come
    // first, because shortNameOf cannot take a null pointer.
    for (const auto* id : parameterIds)
        section.parameters.push_back (
            id != nullptr ? v1::ParameterRef{ nksParameterId (id), shortNameOf (id) } : v1::ParameterRef{});

    return section;
}

// Handed to Plugin as its factory and run inside build(), so an exception thrown here ends up in
// the error text.
v1::Metadata createMetadata()
{
    v1::Metadata metadata;
    metadata.performanceMode = performancePage();
    metadata.groups = navigationGroups();
    metadata.descriptiveInfo = descriptiveInfo();
    return metadata;
}
} // namespace vantrel::nks
