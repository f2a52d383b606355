#pragma once

// Comparison of a foreground layer with a reference case's layer.json.

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/fake_mesh.h"

namespace gc::testing {

// Every point bit for bit in creation order, and every polygon a surfaceless
// FACE with the reference's point indices, in the same order.
inline void expectLayerMatches(const FakeMesh& foreground, const nlohmann::json& layer) {
  const nlohmann::json& points = layer.at("points");
  ASSERT_EQ(foreground.points.size(), points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (std::size_t k = 0; k < 3; ++k) {
      ASSERT_EQ(foreground.points[i][k], points[i][k].get<double>()) << "point " << i << " coordinate " << k;
    }
  }
  const nlohmann::json& polygons = layer.at("polygons");
  ASSERT_EQ(foreground.polygons.size(), polygons.size());
  for (std::size_t i = 0; i < polygons.size(); ++i) {
    const auto& p = foreground.polygons[i];
    ASSERT_EQ(p.type, GC_TYPE_FACE) << "polygon " << i;
    ASSERT_FALSE(p.hasSurface) << "polygon " << i;
    ASSERT_EQ(p.points, polygons[i].at("points").get<std::vector<int>>()) << "polygon " << i;
  }
}

// A test-name-safe form of a case name.
inline std::string caseTestName(const ::testing::TestParamInfo<std::string>& param) {
  std::string name = param.param;
  for (char& ch : name) {
    if (ch == '-') ch = '_';
  }
  return name;
}

}  // namespace gc::testing
