#include "growth/branch_join.h"

#include "geometry/constants.h"

namespace gc {

namespace {

// Adds extra to the thickness of node and of every node after it.
void thickenFrom(PathNode* node, double extra) {
  for (; node; node = node->next.get()) node->thickness = node->thickness + extra;
}

}  // namespace

bool joinTest(std::span<BranchRecord> records, int index, Vec3& end, const Vec3& from, const ToolInstance& instance) {
  BranchRecord& record = records[index];
  const int s = instance.segments;
  // A branch joins nothing during its first steps.
  if (record.segmentsGrown < s * instance.lastForkDistance * 0.9 || record.segmentsGrown == 0) return false;

  const double perNode = 1.0 / instance.subSegments;
  const double angleToPath = 0.45 * kPi;
  double best = record.step;
  PathNode* joined = nullptr;
  for (int i = 0; i < index; ++i) {
    double fromTip = 0.0;  // in segments
    for (PathNode* node = records[i].head.get(); node && node->next; node = node->next.get()) {
      fromTip = fromTip + perNode;
      const bool eligible = (record.segmentsGrown <= fromTip || i <= instance.trunks) && node->joinCount <= 0;
      if (!eligible) continue;
      const double d = distance(node->position, end);
      if (d > best) continue;
      const Vec3 ahead = node->position - from;
      if (angleBetween(record.direction, ahead) < kQuarterPi &&
          angleBetween(node->next->direction, ahead) < angleToPath) {
        joined = node;
        best = d;
      }
    }
  }
  if (!joined) return false;

  end = joined->position;
  joined->joinCount = joined->joinCount + 1;
  joined->sideBranch = &record;
  record.freeStanding = false;
  record.tail->joinCount = record.tail->joinCount + 1;

  double extra = joined->thickness < record.thickness ? record.thickness - joined->thickness : 0.0;
  extra = extra + 0.2 * record.thickness;
  thickenFrom(joined, extra);
  return true;
}

}  // namespace gc
