#pragma once

// Fills the module's captured polygons and grown branch records directly, as
// a build would leave them, for the picture and the shelf tests.

#include <memory>
#include <vector>

#include "geometry/vec3.h"
#include "growth/branch_record.h"
#include "growth/source_polygon.h"

namespace gc::testing {

// Replaces the captured polygons with one polygon per vertex list.
inline void setCapturedPolygons(const std::vector<std::vector<Vec3>>& polygons) {
  CapturedPolygons& captured = sourcePolygons();
  captured.records = std::make_unique<SourcePolygon[]>(polygons.size());
  captured.count = static_cast<int>(polygons.size());
  for (size_t i = 0; i < polygons.size(); ++i) {
    SourcePolygon& p = captured.records[i];
    p.vertexCount = static_cast<int>(polygons[i].size());
    p.vertices = std::make_unique<Vec3[]>(polygons[i].size());
    for (size_t v = 0; v < polygons[i].size(); ++v) p.vertices[v] = polygons[i][v];
  }
}

// Replaces the grown records with one record per path (positions from the tip on).
inline void setGrownPaths(const std::vector<std::vector<Vec3>>& paths) {
  GrownBranches& grown = branchRecords();
  grown.records = std::make_unique<BranchRecord[]>(paths.size());
  grown.count = static_cast<int>(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    std::unique_ptr<PathNode>* link = &grown.records[i].head;
    for (const Vec3& position : paths[i]) {
      *link = std::make_unique<PathNode>();
      (*link)->position = position;
      grown.records[i].tail = link->get();
      link = &(*link)->next;
    }
  }
}

// Forgets both, as the tool's end callback does.
inline void clearGrownScene() {
  sourcePolygons() = CapturedPolygons{};
  branchRecords() = GrownBranches{};
}

}  // namespace gc::testing
