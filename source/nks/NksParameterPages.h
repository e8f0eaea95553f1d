#pragma once

#include "nks/NksMetadata.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace vantrel::nks
{
// The ID under which the VST3 host knows a parameter: the 31-hash of its ID string's code points with the
// top bit cleared, as the framework's VST3 wrapper assigns it.
std::uint32_t nksParameterId (const char* parameterId);

// One entry per ID, named with its short name; a null ID leaves an empty slot.
::nks::metadata::v1::Section makeSection (std::string name, std::initializer_list<const char*> parameterIds);

// The metadata factory: how an NKS host lays out and draws Kelvo's parameters. The same for every instance.
::nks::metadata::v1::Metadata createMetadata();
} // namespace vantrel::nks
