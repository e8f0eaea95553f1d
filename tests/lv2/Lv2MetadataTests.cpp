// What an LV2 host reads from the built bundle's description, through lilv as hosts read it.
// Linked with the system's lilv alone, apart from JUCE, whose hosting brings a copy of its own.

#include "processor/ParameterIds.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/presets/presets.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
const std::string pluginUri (KELVO_LV2_URI);

// One lilv world holding nothing but the built bundle.
class BundleWorld
{
public:
    BundleWorld()
    {
        // Lilv takes a bundle as a directory URI, which has to end in a slash.
        auto* bundle = lilv_new_file_uri (world, nullptr, (std::string (KELVO_LV2_BUNDLE) + "/").c_str());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);

        auto* uri = uriNode (pluginUri);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        // Loading the bundle reads its manifest; the files the manifest refers to for this URI are
        // read only on this call, and the parameter queries depend on them.
        lilv_world_load_resource (world, uri); // the plug-in's description, with its parameters
        lilv_node_free (uri);
    }

    // Nodes belong to a world, so they are freed before it.
    ~BundleWorld()
    {
        for (auto* node : nodes)
            lilv_node_free (node);

        lilv_world_free (world);
    }

    // A copy would free the same nodes and world a second time.
    BundleWorld (const BundleWorld&) = delete;
    BundleWorld& operator= (const BundleWorld&) = delete;

    // A node this world frees.
    const LilvNode* uri (const std::string& text) { return nodes.emplace_back (uriNode (text)); }

    // Every value of a subject's predicate, read as text.
    std::vector<const LilvNode*> objects (const LilvNode* subject, const std::string& predicate)
    {
        // The matches own their nodes and are freed before returning, so each node is duplicated
        // into the member list. The returned pointers stay valid for as long as this object lives.
        std::vector<const LilvNode*> found;
        auto* matches = lilv_world_find_nodes (world, subject, uri (predicate), nullptr);
        // The macro pastes its first argument into lilv's function names, so "nodes" here means
        // the collection type and not the member.
        LILV_FOREACH (nodes, i, matches)
        found.push_back (nodes.emplace_back (lilv_node_duplicate (lilv_nodes_get (matches, i))));
        lilv_nodes_free (matches);
        return found;
    }

    // Gives the first value found, or an empty string when there is none. The string is a copy,
    // independent of the node.
    std::string text (const LilvNode* subject, const std::string& predicate)
    {
        const auto values = objects (subject, predicate);
        return values.empty() ? std::string() : std::string (lilv_node_as_string (values.front()));
    }

    // Initialised before the constructor's body runs, which already needs it to make nodes.
    LilvWorld* const world = lilv_world_new();
    // Owned by the world, and null when the bundle doesn't describe the plug-in's URI, so each
    // test asserts it first.
    const LilvPlugin* plugin = nullptr;

private:
    // The caller owns the result: uri() hands it to the member list, while the constructor frees
    // its own.
    LilvNode* uriNode (const std::string& text) const { return lilv_new_uri (world, text.c_str()); }

    std::vector<LilvNode*> nodes;
};

constexpr auto lv2 = "http://lv2plug.in/ns/lv2core#";
constexpr auto rdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr auto rdfs = "http://www.w3.org/2000/01/rdf-schema#";

template <std::size_t size>
std::vector<std::string> namesOf (const std::array<const char*, size>& names)
{
    return { names.begin(), names.end() };
}

TEST (Lv2Metadata, TheClassIsDelay)
{
    BundleWorld bundle;
    ASSERT_NE (bundle.plugin, nullptr);

    std::set<std::string> types;
    for (const auto* type : bundle.objects (lilv_plugin_get_uri (bundle.plugin), std::string (rdf) + "type"))
        types.insert (lilv_node_as_uri (type));

    // Comparing whole sets makes an extra class fail as well as a missing one.
    EXPECT_EQ (types, (std::set<std::string>{ LV2_CORE__Plugin, LV2_CORE__DelayPlugin }));
}

// Each enumeration's scale points sit at the values its range uses, labelled as the plug-in shows them.
TEST (Lv2Metadata, ScalePointsSitAtTheParametersValues)
{
    const std::vector<std::string> offOn{ "Off", "On" };
    // A label's index in its list is the value its scale point must have, so Off is 0 and On is 1.
    const std::map<std::string, std::vector<std::string>> enumerations{
        { kelvo::id::division, namesOf (kelvo::divisionNames) },
        { kelvo::id::filterType, namesOf (kelvo::filterTypeNames) },
        { kelvo::id::scSource, namesOf (kelvo::keySourceNames) },
        { kelvo::id::sync, offOn },
        { kelvo::id::lock, offOn },
        { kelvo::id::pingPong, offOn },
        { kelvo::id::srcMute, offOn },
        { kelvo::id::bypass, offOn },
        { kelvo::id::lockJitter, offOn },
    };

    BundleWorld bundle;
    ASSERT_NE (bundle.plugin, nullptr);

    for (const auto* parameterId : kelvo::parameterIds)
    {
        const auto* property = bundle.uri (pluginUri + ":" + parameterId);
        // Keyed by value, so the order of the points in the description doesn't matter. Two points
        // at one value collapse into one entry, which the size check then notices.
        std::map<double, std::string> points;

        for (const auto* point : bundle.objects (property, std::string (lv2) + "scalePoint"))
            points[std::stod (bundle.text (point, std::string (rdf) + "value"))] =
                bundle.text (point, std::string (rdfs) + "label");

        const auto expected = enumerations.find (parameterId);

        if (expected == enumerations.end())
        {
            // Parameters outside the table must have no scale points at all.
            EXPECT_TRUE (points.empty()) << parameterId;
            continue;
        }

        const auto& labels = expected->second;
        // With three labels the range has to be 0 to 2, with points at 0, 1 and 2.
        EXPECT_EQ (std::stod (bundle.text (property, std::string (lv2) + "minimum")), 0.0) << parameterId;
        EXPECT_EQ (std::stod (bundle.text (property, std::string (lv2) + "maximum")),
                   (double) labels.size() - 1)
            << parameterId;
        // Checked before the loop, where looking up a missing value inserts an empty label and so
        // changes the size.
        ASSERT_EQ (points.size(), labels.size()) << parameterId;

        for (size_t i = 0; i < labels.size(); ++i)
            EXPECT_EQ (points[(double) i], labels[i]) << parameterId << " at " << i;
    }
}

// The host's preset menu: INIT and the factory bank, by the names the editor lists them under.
TEST (Lv2Metadata, TheFactoryPresetsAreTheHostsPresets)
{
    // INIT is put in by hand; the other names are the preset files' names without their extension.
    std::set<std::string> expected{ "INIT" };
    for (const auto& entry : std::filesystem::directory_iterator (KELVO_FACTORY_PRESETS))
        if (entry.path().extension() == ".kelvopreset")
            expected.insert (entry.path().stem().string());
    // Without a single preset file the comparison would prove nothing about the factory bank.
    ASSERT_GT (expected.size(), 1u);

    BundleWorld bundle;
    ASSERT_NE (bundle.plugin, nullptr);

    std::set<std::string> listed;
    auto* presets = lilv_plugin_get_related (bundle.plugin, bundle.uri (LV2_PRESETS__Preset));

    LILV_FOREACH (nodes, i, presets)
    {
        const auto* preset = lilv_nodes_get (presets, i);
        // A preset's label may be in a file the manifest only points to, so the preset is loaded
        // before its label is read.
        lilv_world_load_resource (bundle.world, preset);
        listed.insert (bundle.text (preset, std::string (rdfs) + "label"));
    }

    // The collection is the caller's to free; the labels were already copied out of it.
    lilv_nodes_free (presets);
    EXPECT_EQ (listed, expected);
}
} // namespace
