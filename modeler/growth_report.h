#pragma once

#include <optional>
#include <string>

#include "module/host/plugin_interface.h"

namespace gc::modeler {

// GrowthReport: the optional "Grovecraft Growth Report" service. Keeps the
// last grown-paths document the module sent. One service is active at a time.
class GrowthReport {
 public:
  GrowthReport();
  GrowthReport(const GrowthReport&) = delete;
  GrowthReport& operator=(const GrowthReport&) = delete;
  ~GrowthReport();

  const GCGrowthReportFuncs* functions() const;

  const std::optional<std::string>& last() const { return last_; }

 private:
  std::optional<std::string> last_;
};

}  // namespace gc::modeler
