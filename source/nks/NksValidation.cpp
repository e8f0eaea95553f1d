/*
 * Checks a metadata document against a fixed series of rules and reports the first one broken as a
 * code with a printf-style message. validate looks at the descriptive info first and at the
 * navigation second; within both, each check returns an empty optional when it is satisfied, and
 * the first filled one ends the search. A document with several faults therefore shows one at a
 * time, and moving a check changes which code comes out. The codes do not come in ascending order:
 * 11, 14 and 15 are tried before 16, 17, 12 and 13.
 */
#include "nks/NksValidation.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <optional>

namespace nks::metadata::v1
{
namespace
{
    using parameter_descriptive_info::Attributes;
    using parameter_descriptive_info::Style;
    using parameter_descriptive_info::Type;

    constexpr std::uint32_t maxDiscreteValues = 128;
    constexpr std::size_t maxPerformanceEntries = 16;
    // Applies to each group by itself, not to the groups together; empty slots count towards it.
    constexpr std::size_t maxGroupEntries = 48;

    // Arguments pass through C varargs, so each must match its specifier: sizes and IDs go through
    // asInt for %d, and strings are given as C strings. Without arguments the pattern is the
    // message itself and is not formatted.
    template <typename... Args>
    Result failure (std::int32_t code, const char* pattern, Args... args)
    {
        if constexpr (sizeof...(Args) == 0)
        {
            return { code, pattern };
        }
        else
        {
            // The first call only measures. For "%d of %d" with 7 and 16 it returns 7, and the
            // second call is offered 8 bytes, the last one landing on the string's own terminator.
            // A negative length, which signals a formatting error, becomes an empty message.
            const auto length = std::snprintf (nullptr, 0, pattern, args...);
            std::string message (static_cast<std::size_t> (std::max (length, 0)), '\0');
            std::snprintf (message.data(), message.size() + 1, pattern, args...);
            return { code, std::move (message) };
        }
    }

    // Hosts print IDs and counts as signed decimals.
    int asInt (std::uint32_t value)
    {
        // IDs from 0x80000000 up print as negative numbers, 0xFFFFFFFF as -1.
        return static_cast<int> (value);
    }
    int asInt (std::size_t value)
    {
        return static_cast<int> (value);
    }

    bool isDiscrete (const Attributes& a)
    {
        return a.type == Type::discrete || a.type == Type::discreteBipolar;
    }
    bool isEvenAndNotZero (std::size_t n)
    {
        // Zero means that no count was given, so it does not pass for an even one here.
        return n != 0 && n % 2 == 0;
    }
    bool isOneOrTwo (std::size_t n)
    {
        return n == 1 || n == 2;
    }

    using Rule = std::optional<Result> (*) (std::uint32_t id, const Attributes&);

    std::optional<Result> checkStyle (std::uint32_t id, const Attributes& a)
    {
        if (parameter_descriptive_info::isStyleAllowed (a.style, a.type))
            return {};

        return failure (
            2, "Parameter Descriptive Info: %s style is incompatible with %s type for parameter ID %d!",
            parameter_descriptive_info::styleName (a.style), parameter_descriptive_info::typeName (a.type),
            asInt (id));
    }

    std::optional<Result> checkDiscreteHasValues (std::uint32_t id, const Attributes& a)
    {
        // Either source of a count is enough: eleven display names with a value count of 0 pass.
        if (!isDiscrete (a) || a.valueCount != 0 || !a.displayValues.empty())
            return {};

        return failure (
            3,
            "Parameter Descriptive Info: Parameter ID %d is defined as Discrete, but 'display values' "
            "are empty and 'value count' is set to 0!",
            asInt (id));
    }

    std::optional<Result> checkDiscreteCountsAgree (std::uint32_t id, const Attributes& a)
    {
        // The two are compared when both are given; a count of 3 beside eleven names fails.
        if (!isDiscrete (a) || a.valueCount == 0 || a.displayValues.empty() ||
            a.valueCount == a.displayValues.size())
            return {};

        return failure (
            4,
            "Parameter Descriptive Info: 'value count' of %d does not match the amount of defined "
            "'display values' (%d) for parameter ID %d!",
            asInt (a.valueCount), asInt (a.displayValues.size()), asInt (id));
    }

    std::optional<Result> checkToggleValues (std::uint32_t id, const Attributes& a)
    {
        const auto count = a.displayValues.size();

        if (a.type != Type::toggle || count == 0 || count == 2)
            return {};

        return failure (
            5,
            "Parameter Descriptive Info: Parameter ID %d is defined as a Toggle type, but 'display "
            "values' contains %d %s!",
            asInt (id), asInt (count), count == 1 ? "entry" : "entries");
    }

    std::optional<Result> checkBipolarIsOdd (std::uint32_t id, const Attributes& a)
    {
        // Either count can break the rule. An odd number has a middle value, as 5 has with two on
        // each side; a count of 0 is left alone.
        if (a.type != Type::discreteBipolar ||
            !(isEvenAndNotZero (a.valueCount) || isEvenAndNotZero (a.displayValues.size())))
            return {};

        return failure (
            6,
            "Parameter Descriptive Info: Parameter ID %d is defined as Discrete Bipolar, but an even "
            "number of values is defined! Please define an odd number of values, or use a different "
            "parameter type.",
            asInt (id));
    }

    std::optional<Result> checkDiscreteHasThreeValues (std::uint32_t id, const Attributes& a)
    {
        // A count of 0 is unset and does not trigger this: 0 with three names passes, 0 with two
        // names fails. A bipolar entry with a 2 has already failed with code 6.
        if (!isDiscrete (a) || !(isOneOrTwo (a.valueCount) || isOneOrTwo (a.displayValues.size())))
            return {};

        return failure (
            7,
            "Parameter Descriptive Info: Parameter ID %d has a 'value count' of %d and 'display "
            "values' of size %d, at least one is less than 3. Consider using a Toggle parameter type "
            "instead, or add more 'value count' and/or 'display values' attributes!",
            asInt (id), asInt (a.valueCount), asInt (a.displayValues.size()));
    }

    std::optional<Result> checkDiscreteIsSmall (std::uint32_t id, const Attributes& a)
    {
        // The limit is inclusive: 128 passes this check and 129 fails it, in whichever of the two
        // it appears.
        if (!isDiscrete (a) ||
            (a.valueCount <= maxDiscreteValues && a.displayValues.size() <= maxDiscreteValues))
            return {};

        return failure (8,
                        "Parameter Descriptive Info: Parameter ID %d has a 'value count' of %d and 'display "
                        "values' of size %d, at least one is greater than %d. Consider using a Continuous "
                        "parameter type instead!",
                        asInt (id), asInt (a.valueCount), asInt (a.displayValues.size()),
                        asInt (maxDiscreteValues));
    }

    std::optional<Result> checkPictureStyleHasValues (std::uint32_t id, const Attributes& a)
    {
        if ((a.style != Style::waveform && a.style != Style::filterType) || !a.displayValues.empty())
            return {};

        return failure (
            9,
            "Parameter Descriptive Info: Parameter ID %d is defined as %s style, but has no 'display "
            "values' set!",
            asInt (id), parameter_descriptive_info::styleName (a.style));
    }

    // Each rule is tried over every entry before the next rule, so the order here is the order of the
    // reported codes.
    constexpr Rule descriptiveInfoRules[]{
        checkStyle,        checkDiscreteHasValues,      checkDiscreteCountsAgree, checkToggleValues,
        checkBipolarIsOdd, checkDiscreteHasThreeValues, checkDiscreteIsSmall,     checkPictureStyleHasValues
    };

    std::optional<Result> validateDescriptiveInfo (const DescriptiveInfo& info)
    {
        // With the rules outside and the entries inside, an entry that breaks code 2 is reported
        // ahead of an earlier entry that breaks code 9.
        for (const auto rule : descriptiveInfoRules)
            for (const auto& [id, attributes] : info)
                if (auto result = rule (id, attributes))
                    return result;

        return {};
    }

    bool hasValidId (const Section& section)
    {
        // A section without entries fails as well, because any_of over nothing is false.
        return std::any_of (section.parameters.begin(), section.parameters.end(),
                            [] (const ParameterRef& p) { return p.id != ParameterRef::emptySlotId; });
    }

    std::size_t countEntries (const std::vector<Section>& sections)
    {
        // The typed zero makes the sum a std::size_t; a plain 0 would add up in an int. Empty
        // slots are counted.
        return std::accumulate (sections.begin(), sections.end(), std::size_t{ 0 },
                                [] (std::size_t sum, const Section& s) { return sum + s.parameters.size(); });
    }

    std::optional<Result> validateGroupNames (const std::vector<Group>& groups)
    {
        // A pass of its own before the duplicates, so two unnamed groups give code 14 and not 15.
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (groups[i].name.empty())
                return failure (14, "Parameter Navigation: Undefined name for group at index %d!", asInt (i));

        // Each group is compared with those after it, which covers every pair once. The match is
        // exact, so names that differ in case are distinct.
        for (auto group = groups.begin(); group != groups.end(); ++group)
            if (std::any_of (std::next (group), groups.end(),
                             [&] (const Group& other) { return other.name == group->name; }))
                return failure (15,
                                "Parameter Navigation: Duplicate group names are not supported! Please use "
                                "unique names for parameter groups.");

        return {};
    }

    std::optional<Result> validatePerformanceMode (const std::vector<Section>& sections)
    {
        for (std::size_t i = 0; i < sections.size(); ++i)
        {
            const auto& section = sections[i];

            // A lone section may stay unnamed; from two on, each needs a name.
            if (sections.size() >= 2 && section.name.empty())
                return failure (
                    16, "Parameter Navigation: Undefined name for section at index %d in performance group!",
                    asInt (i));

            if (!hasValidId (section))
                return failure (17,
                                "Parameter Navigation: Section '%s' in performance group does not define any "
                                "parameter with a valid ID!",
                                section.name.c_str());
        }

        // Tested after the sections, so a page with 17 entries and a section without a valid ID
        // gives code 17, not 12.
        if (const auto total = countEntries (sections); total > maxPerformanceEntries)
            return failure (12,
                            "Parameter Navigation: Performance group has %d parameters defined, a maximum of "
                            "%d is allowed!",
                            asInt (total), asInt (maxPerformanceEntries));

        return {};
    }

    std::optional<Result> validateGroup (const Group& group)
    {
        const auto& sections = group.sections;

        for (std::size_t i = 0; i < sections.size(); ++i)
        {
            const auto& section = sections[i];

            if (sections.size() >= 2 && section.name.empty())
                return failure (16,
                                "Parameter Navigation: Undefined name for section at index %d of group '%s'!",
                                asInt (i), group.name.c_str());

            if (!hasValidId (section))
                return failure (
                    17,
                    "Parameter Navigation: Section '%s' in group '%s' does not define any parameter "
                    "with a valid ID!",
                    section.name.c_str(), group.name.c_str());
        }

        // A group without any sections gets this far with a total of 0 and passes.
        if (const auto total = countEntries (sections); total > maxGroupEntries)
            return failure (
                13, "Parameter Navigation: Group '%s' has %d parameters defined, a maximum of %d is allowed!",
                group.name.c_str(), asInt (total), asInt (maxGroupEntries));

        return {};
    }

    std::optional<Result> validateNavigation (const Metadata& metadata)
    {
        if (metadata.performanceMode.empty())
            return failure (11, "Parameter Navigation: Performance group is undefined!");

        // The names of the groups come before the contents of the performance page, so a duplicate
        // name hides a fault there.
        if (auto result = validateGroupNames (metadata.groups))
            return result;

        if (auto result = validatePerformanceMode (metadata.performanceMode))
            return result;

        for (const auto& group : metadata.groups)
            if (auto result = validateGroup (group))
                return result;

        return {};
    }
} // namespace

Result validate (const Metadata& metadata)
{
    // The two parts are checked apart from each other, so an ID used on a page but absent from the
    // descriptive info is accepted.
    if (auto result = validateDescriptiveInfo (metadata.descriptiveInfo))
        return *result;

    if (auto result = validateNavigation (metadata))
        return *result;

    return {};
}
} // namespace nks::metadata::v1
