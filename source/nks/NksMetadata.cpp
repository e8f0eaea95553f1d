/*
 * Holds the rules for how a parameter may be drawn, and the keyed list that stores those choices.
 * The name and style functions take raw bytes and return a plain answer for values outside the
 * enums instead of failing. DescriptiveInfo keeps its entries in a vector, and insert relies on
 * find to hold each ID to one entry.
 */
#include "nks/NksMetadata.h"

#include <algorithm>
#include <array>

namespace nks::metadata::v1
{
namespace parameter_descriptive_info
{
    const char* typeName (std::uint8_t type)
    {
        // Indexed by the Type values, so the order must follow the enum: 3 gives "Discrete".
        static constexpr std::array<const char*, 5> names{ "Continuous", "Continuous Bipolar", "Toggle",
                                                           "Discrete", "Discrete Bipolar" };
        return type < names.size() ? names[type] : "";
    }

    const char* styleName (std::uint8_t style)
    {
        static constexpr std::array<const char*, 8> names{ "Default",    "Knob", "Value",    "Power",
                                                           "Tempo Sync", "Menu", "Waveform", "Filter Type" };
        return style < names.size() ? names[style] : "";
    }

    bool isStyleAllowed (std::uint8_t style, std::uint8_t type)
    {
        switch (style)
        {
            // The type is not looked at here, so even one outside the enum gets true.
            case Style::standard:
            case Style::value:
                return true;
            case Style::knob:
                return type == Type::continuous || type == Type::continuousBipolar;
            case Style::power:
            case Style::tempoSync:
                return type == Type::toggle;
            case Style::menu:
            case Style::waveform:
            case Style::filterType:
                // Type::discreteBipolar matches none of the narrower cases, which leaves it only
                // standard and value.
                return type == Type::discrete;
            default:
                return false;
        }
    }

    Attributes::Attributes (std::uint8_t typeToUse, std::uint8_t styleToUse, std::uint32_t valueCountToUse)
        : type (typeToUse)
        , style (styleToUse)
        , valueCount (valueCountToUse)
    {
    }

    Attributes::Attributes (std::uint8_t typeToUse, std::uint8_t styleToUse, std::vector<std::string> values)
        : type (typeToUse)
        , style (styleToUse)
        , valueCount (static_cast<std::uint32_t> (values.size()))
        , displayValues (std::move (values))
    {
    }
} // namespace parameter_descriptive_info

bool DescriptiveInfo::insert (std::uint32_t parameterId, parameter_descriptive_info::Attributes attributes)
{
    // A linear scan, so the cost of each insert grows with the entries already held.
    if (find (parameterId) != nullptr)
        return false;

    entries.emplace_back (parameterId, std::move (attributes));
    return true;
}

const parameter_descriptive_info::Attributes* DescriptiveInfo::find (std::uint32_t parameterId) const
{
    const auto entry = std::find_if (entries.begin(), entries.end(),
                                     [parameterId] (const Entry& e) { return e.first == parameterId; });
    // The pointer leads into the vector, so a later insert that reallocates leaves it dangling.
    return entry != entries.end() ? &entry->second : nullptr;
}
} // namespace nks::metadata::v1
