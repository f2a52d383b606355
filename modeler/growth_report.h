#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "module/host/plugin_interface.h"

namespace gc::modeler {

// The output trees of the last build, as the module reported them.
struct OutputTrees {
  std::vector<GCOutputNode> nodes;  // chains contiguous, base first
  double referenceLength = 0.0;
  double vBase = 0.0;
  std::int32_t randomSeed = 0;
};

// GrowthReport: the optional "Grovecraft Growth Report" service. Keeps the
// last grown-paths document and the last output trees the module sent, of
// what the host asks for (both unless told otherwise). One service is active
// at a time.
class GrowthReport {
 public:
  GrowthReport();
  GrowthReport(const GrowthReport&) = delete;
  GrowthReport& operator=(const GrowthReport&) = delete;
  ~GrowthReport();

  // What the service's table asks the module for from the next entry call on.
  void ask(bool grownPaths, bool outputTrees);

  const GCGrowthReportFuncs* functions() const { return &table_; }

  const std::optional<std::string>& last() const { return last_; }
  const std::optional<OutputTrees>& outputTrees() const { return outputTrees_; }

 private:
  static void keepGrownPaths(const char* json, std::size_t length);
  static void keepOutputTrees(const GCOutputTrees* trees);

  GCGrowthReportFuncs table_{};
  std::optional<std::string> last_;
  std::optional<OutputTrees> outputTrees_;
};

}  // namespace gc::modeler
