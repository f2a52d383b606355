#pragma once

#include "record/tool_instance.h"

namespace gc {

// The parameters a growth works with: the record's values, except those that
// would make it divide by zero or size an array below zero, which are read
// as the panel would have stored them.
//
// A loaded preset can bring in values the panel never stores: `segments`,
// `iterations` or `subSegments` below 1 are read as the panel's least values
// (4, 1, 1); a negative `branches` as 0, which grows no records.
ToolInstance growthSettings(const ToolInstance& instance);

}  // namespace gc
