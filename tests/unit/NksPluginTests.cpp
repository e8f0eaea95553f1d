/*
 * Drives the plug-in object through the two NKS interfaces a host would query, and checks
 * reference counts, property access, metadata delivery and lifetime. A test asks the plug-in for a
 * face, calls it, and gives the reference back with release. The metadata path runs from a factory
 * through validation and encoding to a single stream write, with the result kept for later
 * requests. Failures along that path show up as kResultFalse plus an error text on the plug-in.
 */
#include "nks/NksEncoding.h"
#include "nks/NksInterfaces.h"
#include "nks/NksParameterPages.h"
#include "nks/NksPlugin.h"
#include "processor/DelayProcessor.h"
#include "support/NksTestStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace
{
using nks::INKS1Plugin;
using nks::INKSMetadataPlugin;
using Bytes = std::vector<std::uint8_t>;
namespace v1 = nks::metadata::v1;

// Counts how often the plug-in asks for the document.
struct CountingFactory
{
    // Shared, so that the copy captured by the factory and the test read the same counter, and
    // atomic because one test requests the document from two threads.
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>> (0);
    std::function<v1::Metadata()> make = vantrel::nks::createMetadata;

    vantrel::nks::Plugin::MetadataFactory factory() const
    {
        // Captures make by value, so a test that replaces make has to do so before it calls
        // factory().
        return [calls = calls, make = make]
        {
            // Counted before the call, so a build that throws would be counted too.
            ++*calls;
            return make();
        };
    }
};

// Fetches one interface and hands its reference to the caller, who must release it. Face has to
// match the id: the pointer travels as void*, so the cast back cannot adjust or check it.
template <typename Face>
Face* query (juce::VST3ClientExtensions& extensions, const nks::InterfaceId& id)
{
    void* object = nullptr;
    EXPECT_EQ (extensions.queryIEditController (nks::asTuid (id), &object), Steinberg::kResultOk);
    return static_cast<Face*> (object);
}

// Encodes a freshly built document, so comparing with it relies on building and encoding giving
// the same bytes each time.
Bytes expectedBytes()
{
    Bytes bytes;
    EXPECT_EQ (v1::encode (vantrel::nks::createMetadata(), bytes).code, 0);
    return bytes;
}

TEST (NksPlugin, EditControllerAnswersOnlyTheNksIds)
{
    vantrel::nks::Plugin plugin (vantrel::nks::createMetadata);

    auto* first = query<INKS1Plugin> (plugin, nks::inks1PluginId);
    auto* second = query<INKSMetadataPlugin> (plugin, nks::inksMetadataPluginId);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // The out pointer starts non-null on each pass, which proves that a refusal clears it and does
    // not merely leave it alone.
    for (const auto* refused : { static_cast<const char*> (Steinberg::FUnknown_iid), "0123456789abcdef" })
    {
        void* object = &plugin;
        EXPECT_EQ (plugin.queryIEditController (refused, &object), Steinberg::kNoInterface);
        EXPECT_EQ (object, nullptr);
    }

    void* object = &plugin;
    EXPECT_EQ (plugin.queryIAudioProcessor (nks::asTuid (nks::inks1PluginId), &object), -1);
    EXPECT_EQ (object, nullptr);

    // The plug-in holds one reference and the two queries added one each, so the count goes from 3
    // to 2 to 1.
    EXPECT_EQ (second->release(), 2u);
    EXPECT_EQ (first->release(), 1u);
}

TEST (NksPlugin, BothFacesShareOneObjectAndCount)
{
    vantrel::nks::Plugin plugin (vantrel::nks::createMetadata);
    auto* first = query<INKS1Plugin> (plugin, nks::inks1PluginId);

    void* unknown = nullptr;
    ASSERT_EQ (first->queryInterface (Steinberg::FUnknown_iid, &unknown), Steinberg::kResultOk);
    EXPECT_EQ (unknown, first) << "FUnknown is the first face";

    void* metadata = nullptr;
    // Crossing from one face to the other and back must return the original address, and each
    // successful query adds a reference that has to be released.
    ASSERT_EQ (first->queryInterface (nks::asTuid (nks::inksMetadataPluginId), &metadata),
               Steinberg::kResultOk);
    auto* second = static_cast<INKSMetadataPlugin*> (metadata);

    void* again = nullptr;
    ASSERT_EQ (second->queryInterface (nks::asTuid (nks::inks1PluginId), &again), Steinberg::kResultOk);
    EXPECT_EQ (again, first);

    void* other = first;
    // A refused query must not take a reference, or the count checked below would be one too high.
    EXPECT_EQ (second->queryInterface ("0123456789abcdef", &other), Steinberg::kNoInterface);
    EXPECT_EQ (other, nullptr);

    // The plug-in's own reference plus four handed out.
    EXPECT_EQ (second->addRef(), 6u);
    // Odd counts are released through the second face and even ones through the first, so the
    // calls alternate and show that both work on one counter. The last value, 1, is the plug-in's
    // own reference.
    for (auto expected : { 5u, 4u, 3u, 2u, 1u })
        EXPECT_EQ (expected % 2 == 0 ? first->release() : second->release(), expected);
}

// One row of the property table: a call, the result it must return and what it must leave in the
// buffer. Rows that write end their bytes with one untouched value, which also catches a write
// that runs too far.
struct PropertyCase
{
    const char* name;
    std::uint32_t operation;
    std::uint32_t property;
    std::uint64_t size;
    bool withData;
    Steinberg::int32 result;
    Bytes written; // the first bytes of the data buffer afterwards (it starts filled with 0xEE)
};

// GoogleTest finds this by argument-dependent lookup and prints the case name on failure instead
// of the raw bytes of the struct.
void PrintTo (const PropertyCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr auto read = INKS1Plugin::readProperty;
constexpr auto describe = INKS1Plugin::describeProperty;
constexpr auto write = INKS1Plugin::writeProperty;
// Differs from all the values the plug-in is expected to write in the table, so a byte that was
// not written can be told apart.
constexpr std::uint8_t untouched = 0xEE;

// A describe answer fills nine bytes: the size as eight bytes, low byte first, then a flag. The
// flag is 0 for property 12, whose write is refused, and 1 for 13 and 32, whose writes succeed
// with the right size. Only describe succeeds without a buffer; read and write then return 0.
const PropertyCase propertyCases[] = {
    { "read 12", read, 12, 4, true, 1, { 0, 0, 0, 0, untouched } },
    { "read 13", read, 13, 4, true, 1, { 0, 0, 0, 0, untouched } },
    { "read 32", read, 32, 8, true, 1, { 2, 0, 0, 0, 0, 0, 0, 0, untouched } },
    { "read unknown", read, 14, 4, true, 0, { untouched } },
    { "read without data", read, 12, 4, false, 0, {} },
    { "describe 12", describe, 12, 16, true, 1, { 4, 0, 0, 0, 0, 0, 0, 0, 0, untouched } },
    { "describe 13", describe, 13, 16, true, 1, { 4, 0, 0, 0, 0, 0, 0, 0, 1, untouched } },
    { "describe 32", describe, 32, 16, true, 1, { 8, 0, 0, 0, 0, 0, 0, 0, 1, untouched } },
    { "describe without data", describe, 32, 16, false, 1, {} },
    { "describe unknown", describe, 0, 16, true, 0, { untouched } },
    { "write 12", write, 12, 4, true, 0, { untouched } },
    { "write 13", write, 13, 4, true, 1, { untouched } },
    { "write 13 wrong size", write, 13, 8, true, 0, { untouched } },
    { "write 32", write, 32, 8, true, 1, { untouched } },
    { "write 32 wrong size", write, 32, 4, true, 0, { untouched } },
    { "write without data", write, 32, 8, false, 0, {} },
    { "unknown operation", 0x4E4A, 12, 4, true, 0, { untouched } },
};

class NksPluginProperty : public testing::TestWithParam<PropertyCase>
{
};

TEST_P (NksPluginProperty, AnswersTheFixedTable)
{
    const auto& c = GetParam();
    vantrel::nks::Plugin plugin (vantrel::nks::createMetadata);
    auto* face = query<INKS1Plugin> (plugin, nks::inks1PluginId);

    // Sixteen bytes match the size the describe rows pass and leave room beyond the ten bytes that
    // the longest rows compare.
    std::array<std::uint8_t, 16> buffer;
    buffer.fill (untouched);

    EXPECT_EQ (face->accessProperty (INKS1Plugin::selector (c.operation, c.property), c.size,
                                     c.withData ? buffer.data() : nullptr),
               c.result);
    // Compares only as many bytes as the row lists, so rows without a buffer pass here trivially
    // and are judged by their result.
    EXPECT_TRUE (std::equal (c.written.begin(), c.written.end(), buffer.begin()));

    face->release();
}

INSTANTIATE_TEST_SUITE_P (Table, NksPluginProperty, testing::ValuesIn (propertyCases),
                          [] (const auto& testInfo)
                          {
                              // GoogleTest accepts only letters, digits and underscores in these
                              // names, so "read 12" becomes "read_12".
                              auto name = std::string (testInfo.param.name);
                              std::replace (name.begin(), name.end(), ' ', '_');
                              return name;
                          });

TEST (NksPlugin, WritesAreNotKept)
{
    vantrel::nks::Plugin plugin (vantrel::nks::createMetadata);
    auto* face = query<INKS1Plugin> (plugin, nks::inks1PluginId);

    // Both variables hold 77 when written and are then reused for reading. Getting 0 and 2 back
    // shows that the writes were accepted but not stored, and that the reads did fill the buffers.
    std::uint32_t small = 77;
    std::uint64_t large = 77;
    EXPECT_EQ (face->accessProperty (INKS1Plugin::selector (write, 13), 4, &small), 1);
    EXPECT_EQ (face->accessProperty (INKS1Plugin::selector (write, 32), 8, &large), 1);

    EXPECT_EQ (face->accessProperty (INKS1Plugin::selector (read, 13), 4, &small), 1);
    EXPECT_EQ (face->accessProperty (INKS1Plugin::selector (read, 32), 8, &large), 1);
    EXPECT_EQ (small, 0u);
    EXPECT_EQ (large, 2u);

    face->release();
}

TEST (NksPlugin, ServesTheEncodedDocumentInOneWriteAndBuildsOnce)
{
    CountingFactory counting;
    vantrel::nks::Plugin plugin (counting.factory());
    auto* face = query<INKSMetadataPlugin> (plugin, nks::inksMetadataPluginId);

    // The stream is checked before the document is built, so a null stream costs nothing and
    // leaves the first real request to do the build.
    EXPECT_EQ (face->getMetadata (nullptr), Steinberg::kResultFalse);
    EXPECT_EQ (*counting.calls, 0) << "nothing is built for a missing stream";

    NksTestStream first, second;
    EXPECT_EQ (face->getMetadata (&first), Steinberg::kResultOk);
    EXPECT_EQ (face->getMetadata (&second), Steinberg::kResultOk);

    EXPECT_EQ (first.bytes, expectedBytes());
    EXPECT_EQ (first.writeCalls, 1);
    EXPECT_EQ (second.bytes, first.bytes);
    EXPECT_EQ (*counting.calls, 1);
    EXPECT_EQ (plugin.getErrorText(), "");

    face->release();
}

TEST (NksPlugin, StreamsThatTakeLessOrFailGetNoRetry)
{
    vantrel::nks::Plugin plugin (vantrel::nks::createMetadata);
    auto* face = query<INKSMetadataPlugin> (plugin, nks::inksMetadataPluginId);

    NksTestStream shortStream;
    // The stream takes only part of the document. A short write counts as failure, and the
    // remainder is not sent in a second call.
    shortStream.acceptLimit = 10;
    EXPECT_EQ (face->getMetadata (&shortStream), Steinberg::kResultFalse);
    EXPECT_EQ (shortStream.writeCalls, 1);

    NksTestStream failing;
    // The stream's own error code is not passed on; the host sees kResultFalse here as well.
    failing.result = Steinberg::kInternalError;
    EXPECT_EQ (face->getMetadata (&failing), Steinberg::kResultFalse);
    EXPECT_EQ (failing.writeCalls, 1);

    face->release();
}

TEST (NksPlugin, TwoFirstRequestsBuildOnce)
{
    CountingFactory counting;
    counting.make = []
    {
        // Widens the window in which a second thread could start its own build.
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        return vantrel::nks::createMetadata();
    };
    vantrel::nks::Plugin plugin (counting.factory());
    auto* face = query<INKSMetadataPlugin> (plugin, nks::inksMetadataPluginId);

    // Each thread has its own stream and result slot, so the plug-in is the only object they share
    // apart from the counter.
    NksTestStream streams[2];
    Steinberg::tresult results[2]{};
    {
        std::thread a ([&] { results[0] = face->getMetadata (&streams[0]); });
        std::thread b ([&] { results[1] = face->getMetadata (&streams[1]); });
        a.join();
        b.join();
    }

    // Read after both joins, which makes the threads' writes visible here without further locking.
    EXPECT_EQ (*counting.calls, 1);
    EXPECT_EQ (results[0], Steinberg::kResultOk);
    EXPECT_EQ (results[1], Steinberg::kResultOk);
    EXPECT_EQ (streams[0].bytes, streams[1].bytes);
    EXPECT_FALSE (streams[0].bytes.empty());

    face->release();
}

// A factory that cannot yield a usable document, with the full error text the plug-in must then
// report.
struct BuildFailureCase
{
    const char* name;
    vantrel::nks::Plugin::MetadataFactory factory;
    juce::String errorText;
};

void PrintTo (const BuildFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class NksPluginBuildFailure : public testing::TestWithParam<BuildFailureCase>
{
};

TEST_P (NksPluginBuildFailure, IsReportedAndNeverServed)
{
    vantrel::nks::Plugin plugin (GetParam().factory);
    auto* face = query<INKSMetadataPlugin> (plugin, nks::inksMetadataPluginId);

    NksTestStream stream;
    EXPECT_EQ (face->getMetadata (&stream), Steinberg::kResultFalse);
    // Asking again after a failure must fail in the same way, still without touching the stream.
    EXPECT_EQ (face->getMetadata (&stream), Steinberg::kResultFalse);
    EXPECT_EQ (stream.writeCalls, 0);
    EXPECT_TRUE (plugin.getEncodedMetadata().empty());
    EXPECT_EQ (plugin.getErrorText(), GetParam().errorText);

    face->release();
}

// The cases cover a document that fails validation, a factory that throws and an empty factory.
// The throwing lambda needs its explicit return type, as it would otherwise deduce void. Calling
// an empty std::function throws bad_function_call, whose text differs between standard libraries,
// so the expected message is put together at run time.
INSTANTIATE_TEST_SUITE_P (
    Cases, NksPluginBuildFailure,
    testing::Values (
        BuildFailureCase{ "invalid", [] { return v1::Metadata{}; },
                          "Vantrel NKS metadata: Parameter Navigation: Performance group is undefined!" },
        BuildFailureCase{ "throwing", []() -> v1::Metadata { throw std::runtime_error ("no pages"); },
                          "Vantrel NKS metadata: no pages" },
        BuildFailureCase{
            "empty", {}, juce::String ("Vantrel NKS metadata: ") + std::bad_function_call().what() }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (NksPlugin, RetainedInterfaceOutlivesThePlugin)
{
    INKSMetadataPlugin* retained = nullptr;
    {
        vantrel::nks::Plugin plugin (vantrel::nks::createMetadata);
        retained = query<INKSMetadataPlugin> (plugin, nks::inksMetadataPluginId);
        NksTestStream stream;
        // Served once while the plug-in is alive, so the refusal below comes from its destruction
        // and not from a document that was never built.
        ASSERT_EQ (retained->getMetadata (&stream), Steinberg::kResultOk);
    }

    // The plug-in gave up its own reference when it was destroyed, so only the retained one is
    // left and addRef returns 2.
    EXPECT_EQ (retained->addRef(), 2u);
    EXPECT_EQ (retained->release(), 1u);

    NksTestStream stream;
    EXPECT_EQ (retained->getMetadata (&stream), Steinberg::kResultFalse);
    EXPECT_EQ (stream.writeCalls, 0);
    // The last reference is gone here, so the pointer must not be used afterwards.
    EXPECT_EQ (retained->release(), 0u);
}

TEST (NksPlugin, ProcessorForwardsTheClientExtensions)
{
    DelayProcessor processor;
    // Calls go through the JUCE base class, so they reach the processor's overrides in the same
    // way as calls from the plug-in wrapper.
    auto& extensions = static_cast<juce::VST3ClientExtensions&> (processor);

    auto* face = query<INKSMetadataPlugin> (extensions, nks::inksMetadataPluginId);
    ASSERT_NE (face, nullptr);
    NksTestStream stream;
    EXPECT_EQ (face->getMetadata (&stream), Steinberg::kResultOk);
    EXPECT_EQ (stream.bytes, expectedBytes());
    face->release();

    void* object = &processor;
    EXPECT_EQ (extensions.queryIEditController (Steinberg::FUnknown_iid, &object), Steinberg::kNoInterface);
    EXPECT_EQ (object, nullptr);
    EXPECT_TRUE (extensions.getPluginHasMainInput());
}
} // namespace
