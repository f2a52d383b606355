#include "modeler/growth_report.h"

#include "modeler/modeler_error.h"

namespace gc::modeler {

namespace {

GrowthReport* activeReport = nullptr;

}  // namespace

GrowthReport::GrowthReport() {
  if (activeReport) throw ModelerError("a growth report service is already active");
  activeReport = this;
}

GrowthReport::~GrowthReport() {
  if (activeReport == this) activeReport = nullptr;
}

const GCGrowthReportFuncs* GrowthReport::functions() const {
  static const GCGrowthReportFuncs table = {
      [](const char* json, std::size_t length) {
        if (json) activeReport->last_ = std::string(json, length);
      },
  };
  return &table;
}

}  // namespace gc::modeler
