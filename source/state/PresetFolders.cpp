/*
 * Locates the user and factory preset folders and merges their contents into one sorted list.
 * findPresets asks getUserFolder for the first folder, so listing presets also creates that folder
 * when it is missing.
 */
#include "state/PresetFolders.h"

#include "state/PresetFile.h"

#include <algorithm>

namespace kelvo
{
PresetFolders PresetFolders::standard()
{
    using Location = juce::File::SpecialLocationType;
    const auto vendorFolder = [] (Location location)
    { return juce::File::getSpecialLocation (location).getChildFile ("Vantrel").getChildFile ("Kelvo"); };

    return { vendorFolder (juce::File::userApplicationDataDirectory).getChildFile ("Presets"),
             vendorFolder (juce::File::commonApplicationDataDirectory).getChildFile ("Factory Presets") };
}

juce::File PresetFolders::getUserFolder() const
{
    [[maybe_unused]] const auto created = user.createDirectory();
    return user;
}

juce::Array<juce::File> PresetFolders::findPresets() const
{
    juce::Array<juce::File> presets;
    juce::StringArray names;

    // The order decides who wins: with "Warm" in the user folder and "warm" in the factory one,
    // the user file is met first and the other is skipped.
    for (const auto& folder : { getUserFolder(), factory })
    {
        // The false keeps the search out of subfolders.
        const auto found =
            folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + preset::fileExtension,
                                   juce::File::FollowSymlinks::yes);

        for (const auto& file : found)
        {
            const auto name = preset::presetNameOf (file);

            if (names.contains (name, true))
                continue;

            names.add (name);
            presets.add (file);
        }
    }

    // The merge leaves the files grouped by folder, so the sort is what interleaves both banks.
    std::sort (presets.begin(), presets.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareIgnoreCase (b.getFileName()) < 0; });
    return presets;
}
} // namespace kelvo
