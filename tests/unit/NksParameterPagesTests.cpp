/*
 * Checks the metadata document that createMetadata builds: its ids, descriptive entries,
 * performance pages and groups, and the bytes encode makes of it. Tests that need the document
 * build a fresh one, so no state passes between them. The numeric id from nksParameterId ties the
 * checks together, since pages, groups and descriptions are all matched by it.
 */
#include "nks/NksEncoding.h"
#include "nks/NksParameterPages.h"
#include "nks/NksValidation.h"
#include "processor/ParameterIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
using namespace nks::metadata::v1;
using vantrel::nks::createMetadata;
using vantrel::nks::nksParameterId;
using Bytes = std::vector<std::uint8_t>;

std::vector<std::string> namesOf (const Section& section)
{
    std::vector<std::string> names;
    for (const auto& parameter : section.parameters)
        names.push_back (parameter.name);
    return names;
}

bool isOnPerformancePage (const Metadata& metadata, std::uint32_t id)
{
    return std::any_of (metadata.performanceMode.begin(), metadata.performanceMode.end(),
                        [id] (const Section& s)
                        {
                            return std::any_of (s.parameters.begin(), s.parameters.end(),
                                                [id] (const ParameterRef& p) { return p.id == id; });
                        });
}

TEST (NksParameterPages, IdsAreTheHashesTheVst3HostSees)
{
    EXPECT_EQ (nksParameterId (kelvo::id::delayMs), 1550347913u);
    // This is the multiply-by-31 string hash: for the text "mix", 109 * 961 + 105 * 31 + 120 =
    // 108124.
    EXPECT_EQ (nksParameterId (kelvo::id::mix), 108124u);
    EXPECT_EQ (nksParameterId (kelvo::id::feedback), 1955982213u) << "the hash's top bit is cleared";
    EXPECT_EQ (nksParameterId (kelvo::id::sync), 3545755u);
}

TEST (NksParameterPages, DescribesEveryParameterButBypass)
{
    const auto metadata = createMetadata();

    ASSERT_EQ (validate (metadata).code, 0) << validate (metadata).message;
    EXPECT_EQ (metadata.descriptiveInfo.size(), 23u);

    // Both sides are booleans, so an ordinary id must be found and the bypass id must be missing.
    // The std::string makes this a comparison of text, not of pointers.
    for (const auto* id : kelvo::parameterIds)
        EXPECT_EQ (metadata.descriptiveInfo.find (nksParameterId (id)) != nullptr,
                   std::string (id) != kelvo::id::bypass)
            << id;
}

TEST (NksParameterPages, PerformancePageAndGroupsNameTheirEntries)
{
    const auto metadata = createMetadata();

    // A fatal assertion, because the lines below index the fourth page directly.
    ASSERT_EQ (metadata.performanceMode.size(), 4u);
    EXPECT_EQ (metadata.performanceMode[3].name, "Output");
    EXPECT_EQ (namesOf (metadata.performanceMode[3]),
               (std::vector<std::string>{ "Width", "Ping", "Mix", "Amount" }));

    ASSERT_EQ (metadata.groups.size(), 5u);
    const auto& output = metadata.groups[4];
    EXPECT_EQ (output.name, "Output");
    ASSERT_EQ (output.sections.size(), 1u);
    EXPECT_EQ (namesOf (output.sections[0]), (std::vector<std::string>{ "Input", "Mix", "Amount" }));
    // The label "Amount" does not say which parameter it belongs to, so the id pins the slot to
    // outGain.
    EXPECT_EQ (output.sections[0].parameters[2].id, nksParameterId (kelvo::id::outGain));

    for (const auto* id : { kelvo::id::lockJitter, kelvo::id::srcMute, kelvo::id::inGain, kelvo::id::scDuck,
                            kelvo::id::scAttack, kelvo::id::scRelease, kelvo::id::scSource })
        EXPECT_FALSE (isOnPerformancePage (metadata, nksParameterId (id))) << id;
}

TEST (NksParameterPages, EncodesTheSyncToggle)
{
    Bytes bytes;
    ASSERT_EQ (encode (createMetadata(), bytes).code, 0);

    // The four bytes after 0xCE are 0x00361A9B, which is 3545755, the id expected for sync above,
    // with the high byte first.
    Bytes expected{ 0xCE, 0x00, 0x36, 0x1A, 0x9B, 0x84 };
    const auto append = [&] (std::uint8_t header, const std::string& text)
    {
        // Each text header is 0xA0 plus the length, so 0xAB goes before the eleven characters of
        // "value_count". No terminator is written.
        expected.push_back (header);
        expected.insert (expected.end(), text.begin(), text.end());
    };
    append (0xA4, "type");
    expected.push_back (0x02);
    append (0xA5, "style");
    expected.push_back (0x04);
    append (0xAB, "value_count");
    expected.push_back (0x02);
    append (0xAE, "display_values");
    expected.push_back (0x92);
    append (0xA4, "Free");
    append (0xA4, "Sync");

    EXPECT_NE (std::search (bytes.begin(), bytes.end(), expected.begin(), expected.end()), bytes.end());
}

TEST (NksParameterPages, MakeSectionLeavesEmptySlotsForMissingIds)
{
    // A null id must keep its place as an empty slot; dropping it would move later entries to
    // other positions.
    const auto section = vantrel::nks::makeSection ("S", { kelvo::id::mix, nullptr });

    ASSERT_EQ (section.parameters.size(), 2u);
    EXPECT_EQ (section.parameters[0].name, "Mix");
    EXPECT_EQ (section.parameters[1].id, ParameterRef::emptySlotId);
    EXPECT_EQ (section.parameters[1].name, "");
    EXPECT_EQ (vantrel::nks::makeSection ("S", { kelvo::id::bypass }).parameters[0].name, "")
        << "an ID without a short name";
}
} // namespace
