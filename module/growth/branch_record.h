#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "geometry/node_pool.h"
#include "geometry/vec3.h"

namespace gc {

class BranchRecord;
class PathNode;

// The link to the next node of a path; nodes of a growth's pool stay to it.
using PathLink = PooledLink<PathNode>;

// PathNode: one point of a grown path; next leads away from the tip.
//
// Destroying a node destroys the rest of its chain node by node, without
// recursion, so chains of any length are safe.
class PathNode {
 public:
  PathNode() = default;
  PathNode(const PathNode&) = delete;
  PathNode& operator=(const PathNode&) = delete;
  ~PathNode();

  std::int32_t stepIndex = 0;
  std::uint8_t pooled = 0;  // made by a NodePool
  BranchRecord* sideBranch = nullptr;  // the branch that ended on this node; not owning
  Vec3 position;
  Vec3 direction;
  std::int32_t joinCount = 0;
  double thickness = 0.0;
  PathLink next;
};

// BranchRecord: one branch, its growth state and its path from the tip on.
//
// Records are exchanged by value while they are ordered (all fields, paths
// included); a record's identity is its index in the array.
class BranchRecord {
 public:
  BranchRecord() = default;
  BranchRecord(BranchRecord&&) = default;
  BranchRecord& operator=(BranchRecord&&) = default;

  bool attached = false;
  double centreFraction = 0.0;
  std::int32_t segmentsGrown = 0;
  double step = 0.0;
  std::int32_t crown = 0;
  bool freeStanding = true;
  double thickness = 0.0;
  Vec3 tipNormal;
  PathNode* tail = nullptr;  // the growing end; not owning
  PathLink head;
  NodePool<PathNode>* nodePool = nullptr;  // where its nodes are made; new ones without
  Vec3 direction;
};

// The records of the last growth, allocated as one block, with the count they
// were made with (readers never visit more, even if "branches" changed since),
// and the pool of their path nodes, which outlives them.
struct GrownBranches {
  GrownBranches() = default;
  GrownBranches(GrownBranches&&) = default;
  // The records go before the pool their nodes are in.
  GrownBranches& operator=(GrownBranches&& other) noexcept {
    records = std::move(other.records);
    count = other.count;
    pathNodes = std::move(other.pathNodes);
    return *this;
  }

  std::unique_ptr<NodePool<PathNode>> pathNodes;  // declared first: destroyed after the records
  std::unique_ptr<BranchRecord[]> records;
  int count = 0;
};

}  // namespace gc
