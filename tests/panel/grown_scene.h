#pragma once

// Fills a last growth's captured polygons and grown branch records directly,
// as a build would leave them, for the picture and the shelf tests.

#include <memory>
#include <vector>

#include "geometry/vec3.h"
#include "growth/last_growth.h"

namespace gc::testing {

// Replaces the captured polygons with one polygon per vertex list.
inline void setCapturedPolygons(LastGrowth& last, const std::vector<std::vector<Vec3>>& polygons) {
  CapturedPolygons& captured = last.polygons;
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
inline void setGrownPaths(LastGrowth& last, const std::vector<std::vector<Vec3>>& paths) {
  GrownBranches& grown = last.branches;
  grown.records = std::make_unique<BranchRecord[]>(paths.size());
  grown.count = static_cast<int>(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    PathLink* link = &grown.records[i].head;
    for (const Vec3& position : paths[i]) {
      *link = std::make_unique<PathNode>();
      (*link)->position = position;
      grown.records[i].tail = link->get();
      link = &(*link)->next;
    }
  }
}

// Forgets both, as the tool's end callback does.
inline void clearGrownScene(LastGrowth& last) {
  last.polygons = CapturedPolygons{};
  last.branches = GrownBranches{};
}

}  // namespace gc::testing
