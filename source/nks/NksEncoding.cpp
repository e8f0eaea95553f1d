/*
 * Turns a Metadata value into a MessagePack document held in a byte vector. After validation,
 * packDocument walks the tree from the top down, and the helpers append their parts to one
 * stringstream through the same packer. MessagePack maps and arrays state their element count up
 * front, so the count given to pack_map or pack_array must match what is written after it.
 * Failures inside the helpers travel as exceptions, which encode turns into a Result.
 */
#include "nks/NksEncoding.h"

#include "nks/NksValidation.h"

#include <msgpack.hpp>

#include <sstream>
#include <string_view>

namespace nks::metadata::v1
{
namespace
{
    using Packer = msgpack::packer<std::stringstream>;

    // Each count is one past the highest value of Type or Style, so a new enumerator needs a
    // change here as well as in the name tables.
    constexpr std::uint8_t typeCount = 5;
    constexpr std::uint8_t styleCount = 8;
    constexpr std::uint8_t documentVersion = 1;

    template <typename Container>
    std::uint32_t containerSize (const Container& container)
    {
        // MessagePack lengths have at most 32 bits; a larger size throws here rather than being
        // cut short.
        return msgpack::checked_get_container_size (container.size());
    }

    void packString (Packer& packer, std::string_view text)
    {
        packer.pack_str (msgpack::checked_get_container_size (text.size()));
        // The cast cannot truncate, because the checked call before it has already thrown for a
        // text that is too long.
        packer.pack_str_body (text.data(), static_cast<std::uint32_t> (text.size()));
    }

    // An enumerated value the format does not know has no encoding: hosts would misread it.
    void packEnumerated (Packer& packer, std::uint8_t value, std::uint8_t count)
    {
        // With typeCount, 4 passes and 5 throws; encode reports the throw as "bad cast".
        if (value >= count)
            throw msgpack::type_error();

        packer.pack_uint8 (value);
    }

    void packAttributes (Packer& packer, const parameter_descriptive_info::Attributes& attributes)
    {
        // Four key and value pairs follow. A fifth needs 5 here, or a reader would take it for the
        // start of the next entry.
        packer.pack_map (4);
        packString (packer, "type");
        packEnumerated (packer, attributes.type, typeCount);
        packString (packer, "style");
        packEnumerated (packer, attributes.style, styleCount);
        packString (packer, "value_count");
        // Written as stored, not taken from displayValues, since attributes built from a plain
        // count have no display texts.
        packer.pack_uint32 (attributes.valueCount);
        packString (packer, "display_values");
        packer.pack_array (containerSize (attributes.displayValues));

        for (const auto& value : attributes.displayValues)
            packString (packer, value);
    }

    void packDescriptiveInfo (Packer& packer, const DescriptiveInfo& info)
    {
        packer.pack_map (containerSize (info));

        // The keys of this map are numeric parameter IDs, not text; DescriptiveInfo::insert
        // refuses repeats, so no key occurs twice.
        for (const auto& [id, attributes] : info)
        {
            packer.pack_uint32 (id);
            packAttributes (packer, attributes);
        }
    }

    void packSection (Packer& packer, const Section& section)
    {
        packer.pack_map (2);
        packString (packer, "name");
        packString (packer, section.name);
        packString (packer, "parameters");
        packer.pack_array (containerSize (section.parameters));

        for (const auto& parameter : section.parameters)
        {
            packer.pack_map (2);
            packString (packer, "id");
            // An empty slot is packed like any other parameter, with ID 0xFFFFFFFF, so those after
            // it keep their positions.
            packer.pack_uint32 (parameter.id);
            packString (packer, "name");
            packString (packer, parameter.name);
        }
    }

    // Serves both the performance page and the groups, so a change of layout here reaches both.
    void packSections (Packer& packer, const std::vector<Section>& sections)
    {
        packer.pack_array (containerSize (sections));

        for (const auto& section : sections)
            packSection (packer, section);
    }

    void packNavigation (Packer& packer, const Metadata& metadata)
    {
        packer.pack_map (2);
        packString (packer, "performance_mode");
        packSections (packer, metadata.performanceMode);
        packString (packer, "groups");
        packer.pack_array (containerSize (metadata.groups));

        for (const auto& group : metadata.groups)
        {
            packer.pack_map (2);
            packString (packer, "name");
            packString (packer, group.name);
            packString (packer, "sections");
            packSections (packer, group.sections);
        }
    }

    void packDocument (Packer& packer, const Metadata& metadata)
    {
        packer.pack_map (3);
        packString (packer, "version");
        packer.pack_uint8 (documentVersion);
        packString (packer, "parameter_descriptive_info");
        packDescriptiveInfo (packer, metadata.descriptiveInfo);
        packString (packer, "parameter_navigation");
        packNavigation (packer, metadata);
    }

    Result packingFailure (const char* what)
    {
        return { 10, std::string ("Error on writing metadata: ") + what };
    }
} // namespace

Result encode (const Metadata& metadata, std::vector<std::uint8_t>& bytes)
{
    if (auto result = validate (metadata); !result.wasOk())
        return result;

    try
    {
        std::stringstream stream;
        // A stream only sets flags on errors by default; with this mask a failed write throws
        // inside the try block and ends as a failure Result.
        stream.exceptions (std::ios::badbit | std::ios::failbit);
        Packer packer (stream);
        packDocument (packer, metadata);

        const auto text = stream.str();
        // The bytes are gathered in a local vector and swapped in last, so running out of memory
        // here cannot leave the caller's vector half filled.
        std::vector<std::uint8_t> packed (text.begin(), text.end());
        bytes.swap (packed);
        return {};
    }
    catch (const msgpack::type_error&)
    {
        // The library's type error has no text of its own, and the standard library's fallback differs
        // between compilers; report it the same everywhere.
        return packingFailure ("bad cast");
    }
    catch (const std::exception& e)
    {
        return packingFailure (e.what());
    }
}
} // namespace nks::metadata::v1
