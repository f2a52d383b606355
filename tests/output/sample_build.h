#pragma once

// A whole build on one of the sample crowns (samples/*.obj): capture, growth
// and the output step, with parameters over the defaults.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "geometry/random_source.h"
#include "growth/background_capture.h"
#include "growth/growth_driver.h"
#include "growth/growth_settings.h"
#include "growth/last_growth.h"
#include "host/mesh_edit.h"
#include "output/output_settings.h"
#include "output/output_step.h"
#include "support/fake_mesh.h"
#include "support/reference_case.h"

namespace gc::testing {

// Builds crown (a file name in samples/) with params over the defaults and
// renderType; the returned mesh holds the crown as background and the tree
// as foreground.
inline std::unique_ptr<FakeMesh> buildSample(const std::string& crown, const nlohmann::json& params,
                                             std::int32_t renderType, const std::string& name) {
  auto mesh = std::make_unique<FakeMesh>();
  loadObjCrown(std::filesystem::path(GC_SOURCE_DIR) / "samples" / crown, *mesh);
  ToolInstance instance = kDefaultToolInstance;
  applyParameters(params, instance, name);
  instance.renderType = renderType;
  host::MeshEdit edit(mesh->op());
  instance.sourcePolygonCount = usablePolygonCount(*mesh);
  LastGrowth last;
  capturePolygons(last.polygons, instance.sourcePolygonCount, edit);
  RandomSource generator(1u);
  EXPECT_EQ(grow(last, growthSettings(instance), growthRecordFields(instance), {generator}), 0);
  EXPECT_EQ(runOutputStep(edit, last.branches, outputSettings(instance), generator), 0);
  return mesh;
}

}  // namespace gc::testing
