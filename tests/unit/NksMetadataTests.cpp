/*
 * Checks that plug-in metadata is validated with exact codes and messages, and that it is encoded
 * as compact MessagePack. Both halves start from one small valid document, which each test alters
 * just enough to reach the behaviour it wants. The validation half is a table of such alterations
 * run by a parameterised test; the encoding half looks for byte sequences in the output, decodes
 * it again with the msgpack library, and checks what happens on failure. Encoding validates first,
 * so a document meant to be encoded has to satisfy the table's rules too.
 */
#include "nks/NksEncoding.h"
#include "nks/NksValidation.h"

#include <gtest/gtest.h>
#include <msgpack.hpp>

#include <algorithm>
#include <functional>
#include <string>

namespace
{
using namespace nks::metadata::v1;
using parameter_descriptive_info::Attributes;
using parameter_descriptive_info::Style;
using parameter_descriptive_info::Type;
using Bytes = std::vector<std::uint8_t>;

// The valid document uses this ID, and the cases normally add their entry under the other one, so
// an expected message that names ID 7 points at the added entry.
constexpr std::uint32_t knobId = 1;
constexpr std::uint32_t testedId = 7;

// The references are identical copies. The limits count entries, not distinct IDs, so repeating
// one parameter is enough to fill a page.
std::vector<ParameterRef> refs (std::size_t count, std::uint32_t id = knobId)
{
    return std::vector<ParameterRef> (count, ParameterRef{ id, "P" });
}

// One knob on the performance page and in one group: the smallest document every check accepts.
Metadata validDocument()
{
    // The table's arithmetic depends on the single entry placed here on the page and in the group:
    // adding 15 references makes 16, and adding 47 makes 48. Changing this document shifts those
    // boundary cases.
    Metadata m;
    m.descriptiveInfo.insert (knobId, Attributes (Type::continuous, Style::knob, 0));
    m.performanceMode = { Section{ "Main", refs (1) } };
    m.groups = { Group{ "Group", { Section{ "Group", refs (1) } } } };
    return m;
}

// Adds an entry beside the valid knob instead of replacing it, so the document keeps a correct
// parameter for navigation to refer to.
void describe (Metadata& m, Attributes attributes)
{
    m.descriptiveInfo.insert (testedId, std::move (attributes));
}

// Repeated texts are fine here because the rules look at how many values there are; 128 equal ones
// pass.
std::vector<std::string> values (std::size_t count)
{
    return std::vector<std::string> (count, "v");
}

// The change is applied to a fresh valid document. Code 0 with an empty message means that the
// result is still accepted.
struct ValidationCase
{
    const char* name;
    std::function<void (Metadata&)> change;
    std::int32_t code;
    std::string message;
};

// These prefixes must stay above the table, since objects in one source file are initialised in
// order of definition and the table's messages are built from them.
const std::string infoRule = "Parameter Descriptive Info: ";
const std::string navigationRule = "Parameter Navigation: ";

// Messages are compared in full, spacing included: an unknown type has an empty name, which leaves
// two spaces before "type". IDs are printed as signed 32-bit numbers, so 0x80000001, or
// 2147483649, appears as 2147483649 - 4294967296 = -2147483647.
const ValidationCase validationCases[] = {
    { "valid document", [] (Metadata&) {}, 0, "" },
    { "knob on a toggle", [] (Metadata& m) { describe (m, Attributes (Type::toggle, Style::knob, 2)); }, 2,
      infoRule + "Knob style is incompatible with Toggle type for parameter ID 7!" },
    { "unknown type names no type", [] (Metadata& m) { describe (m, Attributes (9, Style::menu, 3)); }, 2,
      infoRule + "Menu style is incompatible with  type for parameter ID 7!" },
    { "ID printed signed",
      [] (Metadata& m)
      { m.descriptiveInfo.insert (0x80000001u, Attributes (Type::discrete, Style::power, 3)); },
      2, infoRule + "Power style is incompatible with Discrete type for parameter ID -2147483647!" },
    { "discrete without values",
      [] (Metadata& m) { describe (m, Attributes (Type::discrete, Style::menu, 0)); }, 3,
      infoRule +
          "Parameter ID 7 is defined as Discrete, but 'display values' are empty and 'value count' is set "
          "to 0!" },
    { "discrete counts disagree",
      [] (Metadata& m)
      {
          // Constructing from two display values also sets the value count to 2, so the count is
          // overwritten afterwards to make the two disagree.
          Attributes a (Type::discrete, Style::menu, values (2));
          a.valueCount = 4;
          describe (m, a);
      },
      4,
      infoRule +
          "'value count' of 4 does not match the amount of defined 'display values' (2) for parameter ID "
          "7!" },
    { "toggle with one value",
      [] (Metadata& m) { describe (m, Attributes (Type::toggle, Style::power, values (1))); }, 5,
      infoRule + "Parameter ID 7 is defined as a Toggle type, but 'display values' contains 1 entry!" },
    { "toggle with three values",
      [] (Metadata& m) { describe (m, Attributes (Type::toggle, Style::power, values (3))); }, 5,
      infoRule + "Parameter ID 7 is defined as a Toggle type, but 'display values' contains 3 entries!" },
    { "toggle without values", [] (Metadata& m) { describe (m, Attributes (Type::toggle, Style::power, 2)); },
      0, "" },
    { "even discrete bipolar",
      [] (Metadata& m) { describe (m, Attributes (Type::discreteBipolar, Style::value, values (4))); }, 6,
      infoRule +
          "Parameter ID 7 is defined as Discrete Bipolar, but an even number of values is defined! Please "
          "define an odd number of values, or use a different parameter type." },
    { "discrete with two values",
      [] (Metadata& m) { describe (m, Attributes (Type::discrete, Style::menu, values (2))); }, 7,
      infoRule +
          "Parameter ID 7 has a 'value count' of 2 and 'display values' of size 2, at least one is less "
          "than 3. Consider using a Toggle parameter type instead, or add more 'value count' and/or "
          "'display values' attributes!" },
    { "discrete with 129 values",
      [] (Metadata& m) { describe (m, Attributes (Type::discrete, Style::menu, 129)); }, 8,
      infoRule + "Parameter ID 7 has a 'value count' of 129 and 'display values' of size 0, at least one is "
                 "greater than 128. Consider using a Continuous parameter type instead!" },
    { "discrete with 128 values",
      [] (Metadata& m) { describe (m, Attributes (Type::discrete, Style::menu, values (128))); }, 0, "" },
    { "waveform without values",
      [] (Metadata& m) { describe (m, Attributes (Type::discrete, Style::waveform, 5)); }, 9,
      infoRule + "Parameter ID 7 is defined as Waveform style, but has no 'display values' set!" },
    { "filter type without values",
      [] (Metadata& m) { describe (m, Attributes (Type::discrete, Style::filterType, 5)); }, 9,
      infoRule + "Parameter ID 7 is defined as Filter Type style, but has no 'display values' set!" },
    { "rules take precedence over entry order",
      [] (Metadata& m)
      {
          // ID 5 breaks the rule with code 7 and ID 7 the one with code 2. The lower code is
          // expected although its entry has the higher ID and was added later, so a rule is tried
          // on all entries before the next rule starts.
          m.descriptiveInfo.insert (5, Attributes (Type::discrete, Style::menu, values (2)));
          describe (m, Attributes (Type::continuous, Style::power, 0));
      },
      2, infoRule + "Power style is incompatible with Continuous type for parameter ID 7!" },
    { "descriptive info before navigation",
      [] (Metadata& m)
      {
          // An empty performance page alone would give code 11; the incompatible style added below
          // has to be reported ahead of it.
          m.performanceMode.clear();
          describe (m, Attributes (Type::toggle, Style::knob, 2));
      },
      2, infoRule + "Knob style is incompatible with Toggle type for parameter ID 7!" },
    { "no performance page", [] (Metadata& m) { m.performanceMode.clear(); }, 11,
      navigationRule + "Performance group is undefined!" },
    { "unnamed group",
      [] (Metadata& m) {
          // Group indices count from 0, so the group appended to the existing one is reported as
          // index 1.
          m.groups.push_back (Group{ "", {} });
      },
      14, navigationRule + "Undefined name for group at index 1!" },
    { "duplicate group",
      [] (Metadata& m) {
          m.groups.push_back (Group{ "Group", {} });
      },
      15,
      navigationRule +
          "Duplicate group names are not supported! Please use unique names for parameter groups." },
    { "group without sections",
      [] (Metadata& m) {
          // A group with no sections is accepted, unlike a section with no valid parameter, which
          // gives code 17.
          m.groups.push_back (Group{ "Other", {} });
      },
      0, "" },
    { "single unnamed performance section", [] (Metadata& m) { m.performanceMode[0].name.clear(); }, 0, "" },
    { "unnamed performance section among two",
      [] (Metadata& m) {
          // A lone section may go unnamed, but a second one makes names compulsory. It holds a
          // valid reference so that the missing name is its sole defect.
          m.performanceMode.push_back (Section{ "", refs (1) });
      },
      16, navigationRule + "Undefined name for section at index 1 in performance group!" },
    { "performance section of empty slots",
      [] (Metadata& m) {
          // A default-constructed reference is an empty slot: it takes up a place but has no valid
          // ID.
          m.performanceMode.push_back (Section{ "Gap", { ParameterRef{} } });
      },
      17,
      navigationRule + "Section 'Gap' in performance group does not define any parameter with a valid ID!" },
    { "16 performance entries",
      [] (Metadata& m) {
          m.performanceMode.push_back (Section{ "More", refs (15) });
      },
      0, "" },
    { "17 performance entries, empty slots counted",
      [] (Metadata& m)
      {
          // One existing entry, 15 references and one empty slot make 17. Without counting the
          // slot the page would hold 16 and pass.
          auto more = refs (15);
          more.push_back (ParameterRef{});
          m.performanceMode.push_back (Section{ "More", more });
      },
      12, navigationRule + "Performance group has 17 parameters defined, a maximum of 16 is allowed!" },
    { "unnamed group section among two",
      [] (Metadata& m) {
          m.groups[0].sections.push_back (Section{ "", refs (1) });
      },
      16, navigationRule + "Undefined name for section at index 1 of group 'Group'!" },
    { "group section of empty slots",
      [] (Metadata& m) {
          // This section has no slots whatsoever, and gets the same code as one whose slots are
          // empty.
          m.groups[0].sections.push_back (Section{ "Gap", {} });
      },
      17, navigationRule + "Section 'Gap' in group 'Group' does not define any parameter with a valid ID!" },
    { "48 group entries",
      [] (Metadata& m) {
          m.groups[0].sections.push_back (Section{ "More", refs (47) });
      },
      0, "" },
    { "49 group entries",
      [] (Metadata& m) {
          m.groups[0].sections.push_back (Section{ "More", refs (48) });
      },
      13, navigationRule + "Group 'Group' has 49 parameters defined, a maximum of 48 is allowed!" },
    { "performance page before groups",
      [] (Metadata& m)
      {
          // The group now has 1 + 48 = 49 entries, which alone gives code 13, and the page has 1 +
          // 16 = 17, which gives code 12. The page is checked first.
          m.groups[0].sections.push_back (Section{ "More", refs (48) });
          m.performanceMode.push_back (Section{ "More", refs (16) });
      },
      12, navigationRule + "Performance group has 17 parameters defined, a maximum of 16 is allowed!" },
};

// The fixture carries no state; it exists to bind the parameter type to the test suite.
class NksValidation : public testing::TestWithParam<ValidationCase>
{
};

TEST_P (NksValidation, ReportsTheFirstBrokenRule)
{
    // Each case builds its own document, so alterations cannot leak from one case into another.
    auto metadata = validDocument();
    GetParam().change (metadata);

    const auto result = validate (metadata);

    EXPECT_EQ (result.code, GetParam().code);
    EXPECT_EQ (result.message, GetParam().message);
}

// Test names may contain just letters, digits and underscores and must be unique, so "knob on a
// toggle" becomes "knob_on_a_toggle". Two case names that differ in punctuation alone would
// therefore collide.
INSTANTIATE_TEST_SUITE_P (Cases, NksValidation, testing::ValuesIn (validationCases),
                          [] (const auto& testInfo)
                          {
                              auto name = std::string (testInfo.param.name);
                              std::replace_if (
                                  name.begin(), name.end(), [] (char c) { return !std::isalnum (c); }, '_');
                              return name;
                          });

// Finds the sequence at any offset, so a match proves that the bytes occur but not which field
// they belong to. Including a neighbouring marker or some text in the sequence makes a chance
// match less likely.
bool contains (const Bytes& bytes, const Bytes& sequence)
{
    return std::search (bytes.begin(), bytes.end(), sequence.begin(), sequence.end()) != bytes.end();
}

// Joins a MessagePack marker to the text after it. For short strings the marker is 0xA0 plus the
// length, so "version" with 7 characters needs 0xA7; an empty text yields the marker alone.
Bytes header (std::uint8_t first, const std::string& text)
{
    Bytes bytes{ first };
    for (const auto c : text)
        bytes.push_back (static_cast<std::uint8_t> (c));
    return bytes;
}

TEST (NksEncoding, StartsWithVersionAndNamesTheTopLevelKeys)
{
    Bytes bytes;
    ASSERT_EQ (encode (validDocument(), bytes).code, 0);

    // 0x83 opens a map of three entries. The version pair has to come first, followed by the
    // descriptive info key.
    auto leading = header (0x83, "");
    for (auto part : { header (0xA7, "version"), Bytes{ 0x01 }, header (0xBA, "parameter_descriptive_info") })
        leading.insert (leading.end(), part.begin(), part.end());

    // The size has to be asserted first, because std::equal below reads as many encoded bytes as
    // there are in the expected prefix.
    ASSERT_GE (bytes.size(), leading.size());
    EXPECT_TRUE (std::equal (leading.begin(), leading.end(), bytes.begin()));
    EXPECT_TRUE (contains (bytes, header (0xB4, "parameter_navigation")));
    EXPECT_TRUE (contains (bytes, header (0xB0, "performance_mode")));
}

TEST (NksEncoding, UsesTheSmallestFormOfEveryValue)
{
    auto metadata = validDocument();
    // These values sit just past or well past a format boundary: 16 items exceed the 15 of a short
    // array, 200 exceeds 127, 70000 and 300 exceed 65535 and 255, and a name of 40 characters
    // exceeds 31. They still pass validation, which encoding requires.
    metadata.descriptiveInfo.insert (200, Attributes (Type::discrete, Style::menu, values (16)));
    metadata.descriptiveInfo.insert (70000, Attributes (Type::continuous, Style::knob, 300));
    metadata.performanceMode[0].name = std::string (40, 'n');

    Bytes bytes;
    ASSERT_EQ (encode (metadata, bytes).code, 0);

    // The 0x84 after each key opens the four-entry attribute map, which ties the match to a
    // parameter ID instead of some other number.
    EXPECT_TRUE (contains (bytes, { 0x01, 0x84, 0xA4 })) << "fixint key";
    EXPECT_TRUE (contains (bytes, { 0xCC, 200, 0x84 })) << "uint8 key";
    EXPECT_TRUE (contains (bytes, { 0xCE, 0x00, 0x01, 0x11, 0x70, 0x84 })) << "uint32 key";
    EXPECT_TRUE (contains (bytes, { 0xCD, 0x01, 0x2C })) << "uint16 value count";
    EXPECT_TRUE (contains (bytes, { 0xDC, 0x00, 0x10, 0xA1, 'v' })) << "array16 of display values";
    EXPECT_TRUE (contains (bytes, { 0xD9, 40, 'n' })) << "str8 name";
}

TEST (NksEncoding, DecodesToTheDocument)
{
    auto metadata = validDocument();
    metadata.descriptiveInfo.insert (testedId,
                                     Attributes (Type::toggle, Style::tempoSync, { "Free", "Sync" }));
    metadata.groups[0].sections[0].parameters.push_back (ParameterRef{ testedId, "Sync" });

    Bytes bytes;
    ASSERT_EQ (encode (metadata, bytes).code, 0);

    // The handle owns the memory that the unpacked objects point into, so it has to outlive the
    // maps of objects taken from it below.
    const auto handle = msgpack::unpack (reinterpret_cast<const char*> (bytes.data()), bytes.size());
    // Reading into a map makes the check independent of key order, and a missing key makes at()
    // throw, which fails the test.
    const auto document = handle.get().as<std::map<std::string, msgpack::object>>();
    EXPECT_EQ (document.at ("version").as<int>(), 1);

    const auto info =
        document.at ("parameter_descriptive_info").as<std::map<std::uint32_t, msgpack::object>>();
    ASSERT_EQ (info.size(), 2u);
    const auto sync = info.at (testedId).as<std::map<std::string, msgpack::object>>();
    EXPECT_EQ (sync.at ("type").as<int>(), Type::toggle);
    EXPECT_EQ (sync.at ("style").as<int>(), Style::tempoSync);
    // The count was never passed in; it follows from the two display values.
    EXPECT_EQ (sync.at ("value_count").as<int>(), 2);
    EXPECT_EQ (sync.at ("display_values").as<std::vector<std::string>>(),
               (std::vector<std::string>{ "Free", "Sync" }));

    const auto navigation = document.at ("parameter_navigation").as<std::map<std::string, msgpack::object>>();
    const auto groups = navigation.at ("groups").as<std::vector<std::map<std::string, msgpack::object>>>();
    ASSERT_EQ (groups.size(), 1u);
    EXPECT_EQ (groups[0].at ("name").as<std::string>(), "Group");
    const auto sections = groups[0].at ("sections").as<std::vector<std::map<std::string, msgpack::object>>>();
    const auto entries =
        sections.at (0).at ("parameters").as<std::vector<std::map<std::string, msgpack::object>>>();
    // Asserted before indexing. The reference appended above is expected second, so entries keep
    // their order.
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[1].at ("id").as<std::uint32_t>(), testedId);
    EXPECT_EQ (entries[1].at ("name").as<std::string>(), "Sync");
}

TEST (NksEncoding, FailuresLeaveTheBytesAlone)
{
    const Bytes previous{ 1, 2, 3 };

    auto unknownType = validDocument();
    // This type passes validation with the standard style but cannot be packed, which is how the
    // test reaches a failure after validation has succeeded. The assertion below guards that
    // premise.
    describe (unknownType, Attributes (5, Style::standard, 0));
    ASSERT_EQ (validate (unknownType).code, 0);

    auto bytes = previous;
    // Packing fails with its own code, 10, and the output must still hold its earlier contents, so
    // a caller never sees a half-written document.
    const auto packing = encode (unknownType, bytes);
    EXPECT_EQ (packing.code, 10);
    EXPECT_EQ (packing.message, "Error on writing metadata: bad cast");
    EXPECT_EQ (bytes, previous);

    auto invalid = validDocument();
    invalid.performanceMode.clear();
    // Here encoding stops at validation and passes on the validator's code and message unchanged.
    const auto validation = encode (invalid, bytes);
    EXPECT_EQ (validation.code, 11);
    EXPECT_EQ (validation.message, validate (invalid).message);
    EXPECT_EQ (bytes, previous);
}
} // namespace
