#pragma once

#include "nks/NksMetadata.h"

#include <cstdint>
#include <vector>

namespace nks::metadata::v1
{
// Validates, then writes the MessagePack document into bytes. A failed validation comes back unchanged;
// a failure while packing gives code 10. Either way bytes keeps what it held before.
Result encode (const Metadata& metadata, std::vector<std::uint8_t>& bytes);
} // namespace nks::metadata::v1
