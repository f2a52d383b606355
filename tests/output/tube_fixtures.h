#pragma once

// Contexts, chains and foreground queries for the tube output's tests.

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "geometry/random_source.h"
#include "output/output_context.h"
#include "output/skeleton_node.h"
#include "record/tool_instance.h"
#include "support/fake_mesh.h"

namespace gc::testing {

// A context with the default parameters the tube output reads, drawing from
// generator.
inline void fillTubeContext(OutputContext& context, RandomSource& generator) {
  const ToolInstance& d = kDefaultToolInstance;
  context.rootsCrookedness = d.rootsCrookedness;
  context.numberOfRoots = d.numberOfRoots;
  context.rootsGravity = d.rootsGravity;
  context.rootSegmentFactor = d.rootSegmentFactor;
  context.assignThickMap = static_cast<std::uint8_t>(d.assignThickWeightMap);
  context.assignRangeMap = static_cast<std::uint8_t>(d.assignRangeWeightMap);
  context.tipsThickness = d.tipsThickness;
  context.generator = &generator;
  context.trunkThickness = d.trunkThickness;
  context.branchThickness = d.branchThickness;
  context.segments = d.segments;
  context.referenceLength = 4.0;
}

struct ChainNode {
  Vec3 position;
  double thickness = 0.0;
};

// A chain linked through left, each node's segment the vector from its
// parent (the first node's firstSegment), flags as given.
inline std::unique_ptr<SkeletonNode> chainOf(const std::vector<ChainNode>& nodes, Vec3 firstSegment,
                                             bool trunk = false, bool twig = false) {
  std::unique_ptr<SkeletonNode> root;
  SkeletonNode* last = nullptr;
  for (const ChainNode& entry : nodes) {
    auto node = std::make_unique<SkeletonNode>();
    node->position = entry.position;
    node->thickness = entry.thickness;
    node->segment = last ? entry.position - last->position : firstSegment;
    node->isTrunk = trunk ? 1 : 0;
    node->isTwig = twig ? 1 : 0;
    SkeletonNode* added = node.get();
    if (last) {
      last->left = std::move(node);
    } else {
      root = std::move(node);
    }
    last = added;
  }
  return root;
}

// The values of one map written on point (per point when polygon is −1,
// else inside that polygon), in the order written.
inline std::vector<std::vector<float>> mapValues(const FakeMesh& mesh, const std::string& name, int point,
                                                 int polygon = -1) {
  std::vector<std::vector<float>> out;
  for (const auto& m : mesh.maps) {
    if (m.name == name && m.point == point && m.polygon == polygon) out.push_back(m.values);
  }
  return out;
}

// Every per-polygon value written, as (polygon, point, values).
inline std::vector<FakeMesh::MapValue> polygonValues(const FakeMesh& mesh) {
  std::vector<FakeMesh::MapValue> out;
  for (const auto& m : mesh.maps) {
    if (m.polygon >= 0) out.push_back(m);
  }
  return out;
}

inline bool allFinite(const FakeMesh& mesh) {
  for (const auto& p : mesh.points) {
    for (double c : p) {
      if (!std::isfinite(c)) return false;
    }
  }
  for (const auto& m : mesh.maps) {
    for (float v : m.values) {
      if (!std::isfinite(v)) return false;
    }
  }
  return true;
}

inline Vec3 pointAt(const FakeMesh& mesh, int index) {
  const auto& p = mesh.points[static_cast<std::size_t>(index)];
  return {p[0], p[1], p[2]};
}

}  // namespace gc::testing
