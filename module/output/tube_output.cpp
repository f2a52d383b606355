#include "output/tube_output.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "output/root_system.h"
#include "output/root_system_writer.h"
#include "output/tube_writer.h"

namespace gc {

namespace {

// The root of the tree that carries the roots: the first in list order that
// starts on a trunk, or null.
const SkeletonNode* rootCarryingTrunk(const OutputContext& context) {
  for (const TreeEntry* entry = context.trees.get(); entry != nullptr; entry = entry->next.get()) {
    if (entry->root && entry->root->isTrunk) return entry->root.get();
  }
  return nullptr;
}

}  // namespace

double rootSystemTurn(const SegmentFrame& trunkBaseFrame) {
  // rotateY((−1, 0, 0), t) = (−cos t, 0, −sin t).
  return std::atan2(-trunkBaseFrame.axisY.z, -trunkBaseFrame.axisY.x);
}

void writeTubeOutput(OutputContext& context, host::MeshEdit& mesh, bool subdivide, OutputTreeReport* report) {
  // The roots draw their numbers right after the trees and before any tube,
  // always at the same point of a build's random sequence.
  const SkeletonNode* trunk = rootCarryingTrunk(context);
  if (trunk != nullptr) {
    context.numberOfRoots = std::max(context.numberOfRoots, kMinimumRootCount);
    buildRoots(context, context.numberOfRoots, trunk->thickness);
  }

  const TubeSettings settings = tubeSettings(context);
  std::optional<TubeBase> trunkBase;
  std::int32_t treeIndex = 0;
  for (const TreeEntry* entry = context.trees.get(); entry != nullptr; entry = entry->next.get(), ++treeIndex) {
    if (!entry->root) continue;
    if (report) report->tree = treeIndex;
    const TreeFoot foot = entry->root.get() == trunk ? TreeFoot::Open : TreeFoot::Closed;
    std::optional<TubeBase> base = writeTreeTubes(context, settings, mesh, *entry->root, subdivide, foot, report);
    if (entry->root.get() == trunk) trunkBase = base;
  }

  if (trunkBase) {
    writeRootSystem(context, mesh, subdivide, &trunkBase->ring, trunk->position, rootSystemTurn(trunkBase->frame));
  }
}

}  // namespace gc
