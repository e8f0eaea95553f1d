#pragma once

#include "nks/NksMetadata.h"

namespace nks::metadata::v1
{
// The first rule the document breaks, as the code and message a host would report, or code 0.
Result validate (const Metadata& metadata);
} // namespace nks::metadata::v1
