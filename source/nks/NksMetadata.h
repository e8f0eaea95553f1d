#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The document an NKS host reads to present the plug-in's parameters: how each parameter is drawn and
// how the parameters are arranged into the performance page and the navigation groups.
namespace nks::metadata::v1
{
namespace parameter_descriptive_info
{
    struct Type
    {
        enum : std::uint8_t
        {
            continuous = 0,
            continuousBipolar = 1,
            toggle = 2,
            discrete = 3,
            discreteBipolar = 4,
        };
    };

    struct Style
    {
        enum : std::uint8_t
        {
            standard = 0,
            knob = 1,
            value = 2,
            power = 3,
            tempoSync = 4,
            menu = 5,
            waveform = 6,
            filterType = 7,
        };
    };

    // The names hosts and the validation messages use; empty for values outside the tables.
    const char* typeName (std::uint8_t type);
    const char* styleName (std::uint8_t style);

    // "Default" and "Value" go with every type; the other styles only with the types they draw.
    bool isStyleAllowed (std::uint8_t style, std::uint8_t type);

    struct Attributes
    {
        Attributes (std::uint8_t typeToUse, std::uint8_t styleToUse, std::uint32_t valueCountToUse);
        Attributes (std::uint8_t typeToUse, std::uint8_t styleToUse, std::vector<std::string> values);

        std::uint8_t type;
        std::uint8_t style;
        std::uint32_t valueCount;
        std::vector<std::string> displayValues;
    };
} // namespace parameter_descriptive_info

// Attributes per parameter ID. Entries keep their insertion order, which decides both the order of
// the encoded map and which entry a validation message names when several break the same rule.
class DescriptiveInfo
{
public:
    using Entry = std::pair<std::uint32_t, parameter_descriptive_info::Attributes>;

    // Like a map's insert: an ID that is already present keeps its attributes and false is returned.
    bool insert (std::uint32_t parameterId, parameter_descriptive_info::Attributes attributes);
    const parameter_descriptive_info::Attributes* find (std::uint32_t parameterId) const;

    std::size_t size() const noexcept { return entries.size(); }
    bool empty() const noexcept { return entries.empty(); }
    auto begin() const noexcept { return entries.begin(); }
    auto end() const noexcept { return entries.end(); }

private:
    std::vector<Entry> entries;
};

struct ParameterRef
{
    // An empty slot keeps a place on a page; it counts towards the page limits but names no parameter.
    static constexpr std::uint32_t emptySlotId = 0xFFFFFFFFu;

    std::uint32_t id = emptySlotId;
    std::string name;
};

struct Section
{
    std::string name;
    std::vector<ParameterRef> parameters;
};

struct Group
{
    std::string name;
    std::vector<Section> sections;
};

struct Metadata
{
    DescriptiveInfo descriptiveInfo;
    std::vector<Section> performanceMode;
    std::vector<Group> groups;
};

struct Result
{
    std::int32_t code = 0;
    std::string message;

    bool wasOk() const noexcept { return code == 0; }
};
} // namespace nks::metadata::v1
