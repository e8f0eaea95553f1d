// Fuzzes the host state block: the bytes a host hands back to setStateInformation after loading a
// session, which may come from another version, another plug-in or a damaged file.
//   A rejected block changes nothing; an accepted one leaves every value finite and in range,
//   and the state saved after it re-reads to the same values.

#include "FuzzChecks.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace kelvo::fuzz;

    static auto& processor = makeLongLivedProcessor();
    static auto& scratch = makeLongLivedProcessor();

    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    const auto before = snapshotOf (processor);
    processor.setStateInformation (data, (int) size);
    const auto after = snapshotOf (processor);

    if (after == before)
        return 0;

    checkValuesInRange (processor);
    checkSavedStateRereads (processor, scratch);
    return 0;
}
