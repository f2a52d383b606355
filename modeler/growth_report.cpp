#include "modeler/growth_report.h"

#include "modeler/modeler_error.h"

namespace gc::modeler {

namespace {

GrowthReport* activeService = nullptr;

}  // namespace

GrowthReport::GrowthReport() {
  if (activeService) throw ModelerError("a growth report service is already active");
  activeService = this;
}

GrowthReport::~GrowthReport() {
  if (activeService == this) activeService = nullptr;
}

const GCGrowthReportFuncs* GrowthReport::functions() const {
  static const GCGrowthReportFuncs table = {
      [](const char* json, std::size_t length) {
        if (json) activeService->last_ = std::string(json, length);
      },
  };
  return &table;
}

}  // namespace gc::modeler
