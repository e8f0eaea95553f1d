// An NKS host's view of the built VST3 module: the module is loaded and its edit controller created and
// connected by hand, the way a host does it, and the metadata is read through the NKS interfaces.

#include "nks/NksInterfaces.h"
#include "support/HostedVst3Controller.h"
#include "support/NksTestStream.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>
#include <msgpack.hpp>

#include <map>
#include <set>

namespace
{
using namespace Steinberg;
using kelvo::test::HostedController;
using kelvo::test::queryFrom;

using Map = std::map<std::string, msgpack::object>;

// Reads the plug-in's NKS metadata from the edit controller, decodes it with MessagePack and
// compares it with the parameters the controller publishes; a second test keeps an NKS interface
// beyond the life of its host. Decoded maps are read through this helper, which throws when a key
// is missing or holds another type, so a malformed document fails the test instead of yielding a
// default value.
template <typename T>
T field (const Map& map, const std::string& key)
{
    return map.at (key).as<T>();
}

// Sums the lengths of the sections' "parameters" lists; a section with an empty list adds nothing.
std::size_t countEntries (const std::vector<Map>& sections)
{
    std::size_t total = 0;
    for (const auto& section : sections)
        total += field<std::vector<Map>> (section, "parameters").size();
    return total;
}

TEST (NksHost, EditControllerServesTheMetadataDocument)
{
    HostedController host;
    ASSERT_NE (host.controller, nullptr);

    auto* metadata =
        queryFrom<nks::INKSMetadataPlugin> (host.controller, nks::asTuid (nks::inksMetadataPluginId));
    auto* plugin = queryFrom<nks::INKS1Plugin> (host.controller, nks::asTuid (nks::inks1PluginId));
    ASSERT_NE (metadata, nullptr);
    ASSERT_NE (plugin, nullptr);

    // FUnknown on the controller is the controller's own; on an NKS face it is the first face.
    auto* controllerUnknown = queryFrom<FUnknown> (host.controller, FUnknown_iid);
    EXPECT_NE (static_cast<void*> (controllerUnknown), static_cast<void*> (plugin));
    controllerUnknown->release();
    auto* faceUnknown = queryFrom<FUnknown> (metadata, FUnknown_iid);
    EXPECT_EQ (static_cast<void*> (faceUnknown), static_cast<void*> (plugin));
    faceUnknown->release();

    NksTestStream first, second;
    ASSERT_EQ (metadata->getMetadata (&first), kResultOk);
    ASSERT_EQ (metadata->getMetadata (&second), kResultOk);
    // The document has to arrive in a single write, and asking again has to give identical bytes.
    EXPECT_EQ (first.writeCalls, 1);
    EXPECT_EQ (second.bytes, first.bytes);

    // The IDs the controller publishes, to check the document against.
    std::set<std::uint32_t> parameterIds;
    std::uint32_t bypassId = 0;
    for (int32 i = 0; i < host.controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};
        ASSERT_EQ (host.controller->getParameterInfo (i, info), kResultOk);
        parameterIds.insert (info.id);
        if ((info.flags & Vst::ParameterInfo::kIsBypass) != 0)
            bypassId = info.id;
    }
    // Zero stands for "no bypass found", so the bypass parameter must exist and have a non-zero
    // ID.
    ASSERT_NE (bypassId, 0u);

    // The handle owns the memory that the decoded objects point into, so it has to stay in scope
    // as long as document, info and navigation are read.
    const auto handle =
        msgpack::unpack (reinterpret_cast<const char*> (first.bytes.data()), first.bytes.size());
    const auto document = handle.get().as<Map>();
    EXPECT_EQ (field<int> (document, "version"), 1);

    const auto info =
        field<std::map<std::uint32_t, msgpack::object>> (document, "parameter_descriptive_info");
    EXPECT_EQ (info.size(), 23u);
    // Bypass is a parameter of the controller but must not be described in the document.
    EXPECT_EQ (info.count (bypassId), 0u);
    for (const auto& entry : info)
        EXPECT_EQ (parameterIds.count (entry.first), 1u)
            << entry.first << " is not a parameter of the controller";

    const auto navigation = field<Map> (document, "parameter_navigation");
    const auto performance = field<std::vector<Map>> (navigation, "performance_mode");
    EXPECT_EQ (performance.size(), 4u);
    EXPECT_EQ (countEntries (performance), 16u);

    std::vector<std::string> groupNames;
    for (const auto& group : field<std::vector<Map>> (navigation, "groups"))
        groupNames.push_back (field<std::string> (group, "name"));
    // Comparing vectors checks the order of the groups as well as their names.
    EXPECT_EQ (groupNames, (std::vector<std::string>{ "Delay", "Lock", "Filter", "Duck", "Output" }));

    // Each queried interface carries a reference that the test has to give back.
    plugin->release();
    metadata->release();
}

TEST (NksHost, RetainedInterfaceOutlivesThePlugin)
{
    HostedController host;
    ASSERT_NE (host.controller, nullptr);

    auto* retained =
        queryFrom<nks::INKSMetadataPlugin> (host.controller, nks::asTuid (nks::inksMetadataPluginId));
    ASSERT_NE (retained, nullptr);

    host.release();

    // A count of 2 after addRef means that the test's own reference was the only one left once the
    // host had let go. The count then runs 2, 1, 0.
    EXPECT_EQ (retained->addRef(), 2u);
    EXPECT_EQ (retained->release(), 1u);
    NksTestStream stream;
    // With the plug-in gone, the interface must still answer, but with kResultFalse and without
    // writing to the stream.
    EXPECT_EQ (retained->getMetadata (&stream), kResultFalse);
    EXPECT_EQ (stream.writeCalls, 0);
    // This drops the last reference; retained must not be used after it.
    EXPECT_EQ (retained->release(), 0u);
}
} // namespace
