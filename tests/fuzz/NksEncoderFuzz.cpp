// Fuzzes the NKS metadata encoder with documents of any shape: unknown types and styles, duplicate
// and empty-slot IDs, empty and oversized pages, names of any bytes.
//   A document that fails leaves the output bytes as they were and fails exactly as validation says;
//   one that encodes is a single complete MessagePack document of the same shape, encoded the same
//   way every time.

#include "nks/NksEncoding.h"
#include "nks/NksValidation.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <msgpack.hpp>

#include <cstdio>
#include <cstdlib>
#include <span>

namespace
{
using namespace nks::metadata::v1;

// Stops with abort() rather than an exception, so that a property broken inside checkDocumentShape
// is not swallowed by the catch around that call.
void check (bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf (stderr, "\n== Fuzz property broken: %s\n", what);
        std::abort();
    }
}

// Of four equally likely draws, one gives the empty slot, one any 32-bit ID and two an ID from 0
// to 31. Once the input has run out, each draw gives its minimum, so further IDs are the empty
// slot.
std::uint32_t parameterIdFrom (FuzzedDataProvider& input)
{
    // Mostly the small IDs real documents use, so that references and duplicates meet.
    switch (input.ConsumeIntegralInRange (0, 3))
    {
        case 0:
            return ParameterRef::emptySlotId;
        case 1:
            return input.ConsumeIntegral<std::uint32_t>();
        default:
            return input.ConsumeIntegralInRange<std::uint32_t> (0, 31);
    }
}

// The small upper bounds keep a document's size in proportion to the search. An exhausted input
// draws a count of 0, so building ends by itself.
std::vector<Section> sectionsFrom (FuzzedDataProvider& input)
{
    std::vector<Section> sections (input.ConsumeIntegralInRange (0, 6));
    for (auto& section : sections)
    {
        section.name = input.ConsumeRandomLengthString (40);
        section.parameters.resize (input.ConsumeIntegralInRange (0, 10));
        // A braced list is evaluated from left to right, so the ID is read before the name and a
        // saved input builds the same document with every compiler.
        for (auto& parameter : section.parameters)
            parameter = { parameterIdFrom (input), input.ConsumeRandomLengthString (40) };
    }
    return sections;
}

// The order of the draws decides what each input byte means. Reordering them, or changing a range,
// makes saved inputs build different documents.
Metadata metadataFrom (FuzzedDataProvider& input)
{
    Metadata metadata;

    // This counts insertions, not distinct IDs. The shape check therefore compares with the
    // container's own size, never with this number.
    for (auto entries = input.ConsumeIntegralInRange (0, 40); entries > 0; --entries)
    {
        const auto id = parameterIdFrom (input);
        const auto type = input.ConsumeIntegralInRange<std::uint8_t> (0, 6);
        const auto style = input.ConsumeIntegralInRange<std::uint8_t> (0, 9);

        // The payload, a number or a list of texts, is drawn without regard to the type, so the
        // two can contradict each other.
        if (input.ConsumeBool())
        {
            metadata.descriptiveInfo.insert (id, { type, style, input.ConsumeIntegral<std::uint32_t>() });
        }
        else
        {
            std::vector<std::string> values (input.ConsumeIntegralInRange (0, 12));
            for (auto& value : values)
                value = input.ConsumeRandomLengthString (24);
            metadata.descriptiveInfo.insert (id, { type, style, std::move (values) });
        }
    }

    metadata.performanceMode = sectionsFrom (input);
    metadata.groups.resize (input.ConsumeIntegralInRange (0, 6));
    for (auto& group : metadata.groups)
    {
        group.name = input.ConsumeRandomLengthString (40);
        group.sections = sectionsFrom (input);
    }
    return metadata;
}

// Returns the first entry with this key. The reference points into the unpacked document, so it is
// valid only while the caller's handle lives. Testing the key's type first keeps as<std::string>()
// from throwing on a key that is a number.
const msgpack::object& valueOf (const msgpack::object& map, const char* key)
{
    check (map.type == msgpack::type::MAP, "a map where the format has one");
    for (const auto& entry : std::span (map.via.map.ptr, map.via.map.size))
        if (entry.key.type == msgpack::type::STR && entry.key.as<std::string>() == key)
            return entry.val;
    check (false, "every key of the format is present");
    // Never reached, as the failed check aborts; check isn't marked noreturn, and without this the
    // function would seem to end without returning a reference.
    std::abort();
}

void checkDocumentShape (const std::vector<std::uint8_t>& bytes, const Metadata& metadata)
{
    std::size_t offset = 0;
    // unpack stops after one object and sets offset to where it ended, so trailing bytes show as
    // an offset short of the size. Malformed bytes throw, which the caller turns into a broken
    // property.
    const auto handle = msgpack::unpack (reinterpret_cast<const char*> (bytes.data()), bytes.size(), offset);
    check (offset == bytes.size(), "one complete document with nothing after it");

    const auto& document = handle.get();
    check (valueOf (document, "parameter_descriptive_info").via.map.size == metadata.descriptiveInfo.size(),
           "one descriptive entry per parameter");

    const auto& navigation = valueOf (document, "parameter_navigation");
    check (valueOf (navigation, "performance_mode").via.array.size == metadata.performanceMode.size(),
           "every performance section");
    check (valueOf (navigation, "groups").via.array.size == metadata.groups.size(), "every group");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input (data, size);
    const auto metadata = metadataFrom (input);

    // The output starts non-empty so that a failed encoding that cleared it or wrote part of a
    // document can be told from one that left it alone.
    const std::vector<std::uint8_t> earlier{ 0xc1, 0x4b, 0x4c };
    auto bytes = earlier;
    const auto result = encode (metadata, bytes);
    const auto validation = validate (metadata);

    if (!result.wasOk())
    {
        check (bytes == earlier, "a failed encoding leaves the bytes as they were");
        check (!result.message.empty(), "a failure says why");
        // A document that validates may fail only with code 10. One that does not must fail with
        // validation's own code and message.
        check (validation.wasOk() ? result.code == 10
                                  : result.code == validation.code && result.message == validation.message,
               "the encoder fails as validation does");
        return 0;
    }

    check (validation.wasOk(), "only a valid document encodes");
    check (!bytes.empty() && bytes != earlier, "an encoding writes the document");

    try
    {
        checkDocumentShape (bytes, metadata);
    }
    catch (const std::exception&)
    {
        check (false, "the encoding decodes");
    }

    // Starts from the same bytes as the first run, so the two results can differ only through the
    // encoder.
    auto again = earlier;
    check (encode (metadata, again).wasOk() && again == bytes, "the same document encodes to the same bytes");
    return 0;
}
