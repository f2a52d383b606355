#include "growth/branch_join.h"

#include "geometry/angle_limit.h"
#include "geometry/constants.h"

namespace gc {

namespace {

// Adds extra to the thickness of node and of every node after it.
void thickenFrom(PathNode* node, double extra) {
  for (; node; node = node->next.get()) node->thickness = node->thickness + extra;
}

// Near its tip an earlier path counts only for record indices up to trunks;
// a node joined once is never joined again.
bool eligible(const BranchRecord& record, const PathNode& node, double fromTip, int i, int trunks) {
  return (record.segmentsGrown <= fromTip || i <= trunks) && node.joinCount <= 0;
}

// Ahead of the step, and not against the joined path's course.
bool ahead(const BranchRecord& record, const PathNode& node, const Vec3& position, const Vec3& from) {
  static const AngleLimit alongStep(kQuarterPi);
  static const AngleLimit alongPath(0.45 * kPi);
  const Vec3 toNode = position - from;
  return alongStep.below(record.direction, toNode) && alongPath.below(node.next->direction, toNode);
}

// Every node with a successor of every earlier record, in order; a later
// candidate at the same distance replaces an earlier one.
PathNode* walkForJoin(std::span<BranchRecord> records, int index, const Vec3& end, const Vec3& from,
                      const GrowthSettings& settings) {
  const BranchRecord& record = records[index];
  const double perNode = 1.0 / settings.subSegments;
  double best = record.step;
  PathNode* joined = nullptr;
  for (int i = 0; i < index; ++i) {
    double fromTip = 0.0;  // in segments
    for (PathNode* node = records[i].head.get(); node && node->next; node = node->next.get()) {
      fromTip = fromTip + perNode;
      if (!eligible(record, *node, fromTip, i, settings.trunks)) continue;
      const double d = distance(node->position, end);
      if (!(d <= best)) continue;
      if (ahead(record, *node, node->position, from)) {
        joined = node;
        best = d;
      }
    }
  }
  return joined;
}

// The walk's answer from the index: of the candidates within one step the
// nearest, and of equals the one last in walk order.
PathNode* searchForJoin(const NodeGrid& joinable, const BranchRecord& record, const Vec3& end, const Vec3& from,
                        int trunks) {
  double best = record.step;
  PathNode* joined = nullptr;
  std::uint64_t joinedOrder = 0;
  joinable.forEachWithin(end, best, [&](const IndexedNode& node) {
    const double d = distance(node.position, end);
    if (!(d <= best)) return;
    if (joined && d == best && node.order < joinedOrder) return;
    const int i = static_cast<int>(node.order >> 32);
    if (!eligible(record, *node.node, node.fromTip, i, trunks)) return;
    if (!ahead(record, *node.node, node.position, from)) return;
    joined = node.node;
    best = d;
    joinedOrder = node.order;
  });
  return joined;
}

}  // namespace

bool tryJoin(std::span<BranchRecord> records, int index, Vec3& end, const Vec3& from, const GrowthSettings& settings,
             const SearchIndex* search) {
  BranchRecord& record = records[index];
  const int s = settings.segments;
  // A branch joins nothing during its first steps.
  if (record.segmentsGrown < s * settings.lastForkDistance * 0.9 || record.segmentsGrown == 0) return false;

  // The index holds exactly the records before this one once they are finished.
  PathNode* joined = search && search->serves(records) && search->finished() == index &&
                             search->subSegments() == settings.subSegments
                         ? searchForJoin(search->joinable(), record, end, from, settings.trunks)
                         : walkForJoin(records, index, end, from, settings);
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
