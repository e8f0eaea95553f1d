// Fuzzes preset files: whatever a user drops into the preset folder, or a program writes there.
//   A file that does not load changes nothing; one that loads leaves every value finite and in
//   range, names the preset after the file, and the state saved after it re-reads the same.

#include "FuzzChecks.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace kelvo::fuzz;

    static auto& processor = makeLongLivedProcessor();
    static auto& scratch = makeLongLivedProcessor();
    static const juce::TemporaryFile temporary (kelvo::preset::fileExtension);
    const auto& file = temporary.getFile();

    check (file.replaceWithData (data, size), "the preset file is written", file.getFullPathName());

    const auto before = snapshotOf (processor);
    const auto loaded = processor.loadPreset (file);
    const auto after = snapshotOf (processor);

    if (!loaded)
    {
        check (after == before, "a preset that does not load changes nothing");
        return 0;
    }

    check (after.presetName == kelvo::preset::presetNameOf (file), "a loaded preset is named after its file",
           after.presetName);
    checkValuesInRange (processor);
    checkSavedStateRereads (processor, scratch);

    // Back to a known start, so that the next input's "nothing changed" means something.
    processor.initialisePreset();
    return 0;
}
