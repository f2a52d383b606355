#pragma once

#include <cstdint>
#include <vector>

#include "host/plugin_interface.h"

namespace gc {

// The output trees as the tube writer writes them, collected for a host that
// asked for them through the growth report service.
struct OutputTreeReport {
  std::vector<GCOutputNode> nodes;  // chains contiguous, base first, in writing order
  std::int32_t chainCount = 0;
  std::int32_t tree = 0;  // the tree being written, by list order
  double referenceLength = 0.0;
  double vBase = 0.0;
};

}  // namespace gc
