#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "geometry/random_source.h"
#include "geometry/vec3.h"
#include "output/tree_entry.h"

namespace gc {

// OutputContext: everything one output step works on.
//
// Created empty for a build's output step (every number 0, every pointer
// null, the twig counter 0), filled by buildTrees with the trees and a copy
// of the parameters the writers need, and destroyed at the end of the step:
// the trees first, then the roots, then the ring of root directions.
struct OutputContext {
  OutputContext() = default;
  OutputContext(const OutputContext&) = delete;
  OutputContext& operator=(const OutputContext&) = delete;
  ~OutputContext();

  std::array<std::int32_t, 4> quadrantBounds{};  // working values of the tube writer
  double rootsCrookedness = 0.0;                 // radians
  std::int32_t numberOfRoots = 0;
  double rootsGravity = 0.0;
  double rootSegmentFactor = 0.0;
  std::uint8_t assignThickMap = 0;
  std::uint8_t assignRangeMap = 0;
  double trunkBaseFactor = 0.0;  // set by the root builder
  double tipsThickness = 0.0;
  RandomSource* generator = nullptr;  // the build's generator; not owning
  double trunkThickness = 0.0;
  double branchThickness = 0.0;
  std::int32_t segments = 0;
  double referenceLength = 0.0;  // 0.9 × the longest root-to-tip length
  NodePool<SkeletonNode> nodes;  // where the trees' nodes are made; outlives trees and roots
  std::unique_ptr<TreeEntry> trees;
  std::unique_ptr<TreeEntry> roots;  // the root chains of the root builder
  std::unique_ptr<Vec3[]> ringDirections;  // the root builder's ring, one direction per root
  std::int32_t twigCounter = 0;  // twig sites met since buildTrees began, across all trees
};

}  // namespace gc
