#include "growth/branch_growth.h"

#include <algorithm>
#include <cmath>

#include "geometry/constants.h"
#include "growth/branch_join.h"
#include "growth/branch_steering.h"
#include "growth/path_building.h"
#include "growth/trunk_attach.h"
#include "growth/trunk_search.h"

namespace gc {

namespace {

// Halfway between the step and a step of the same length along a trunk's course.
Vec3 followCourse(const Vec3& direction, const Vec3& course, double step) {
  const Vec3 along = normalized(course) * step;
  return (direction + along) / 2;
}

}  // namespace

void growBranch(std::span<BranchRecord> records, int index, const ToolInstance& instance, RandomSource& generator) {
  BranchRecord& record = records[index];
  const int s = instance.segments;

  record.thickness = 0;
  record.centreFraction = generator.realBetween(instance.treeCenter * (1 - instance.treeCenterVariation),
                                                instance.treeCenter * (1 + instance.treeCenterVariation));
  const double qB = instance.qualityShift / s + 1;

  for (int p = 0; p < 2 * s; ++p) {
    PathNode& last = *record.tail;
    const Vec3 from = last.position;
    const double t1 = std::min(static_cast<double>(p) / s, 1.0);

    steerBranch(records, index, p, instance, generator);
    Vec3 end = from + record.direction;
    PathNode& node = appendNode(record);
    node.direction = record.direction;

    bool ended = false;
    if (joinTest(records, index, end, from, instance)) {
      ended = true;
    } else if (end.y < 0) {
      ended = true;
    } else if (record.attached) {
      if (const PathNode* nearest = nearestTrunkNode(records, instance.trunks, end)) {
        const Vec3 course = nearest->next ? nearest->next->position - nearest->position : nearest->direction;
        const Vec3 c = followCourse(record.direction, course, record.step);
        end = from + c;
        node.direction = c;
        record.direction = c;
      }
    } else if (const PathNode* trunkNode = attachTest(records, index, end, instance)) {
      record.attached = true;
      const Vec3 c = followCourse(record.direction, trunkNode->next->position - trunkNode->position, record.step);
      end = from + c;
      node.direction = c;
      record.direction = c;
    }
    node.position = end;

    record.thickness = record.thickness + std::sin(t1 * kPi) * record.step;
    node.thickness = record.thickness;
    node.direction = end - from;
    const int stepIndex = p < s ? p : s;
    node.stepIndex = stepIndex;
    if (p < s) record.step = record.step * qB;
    record.segmentsGrown = record.segmentsGrown + 1;

    // Sub-nodes between the previous node and the new one, each jittered from the one before.
    const int n = instance.subSegments;
    const Vec3 d = (node.position - last.position) / n;
    const double dT = std::fabs(last.thickness - node.thickness) / n;
    const double j = length(d) * instance.branchCrookedness;
    PathNode* previous = &last;
    for (int i = 0; i < n - 1; ++i) {
      PathNode& sub = insertNodeAfter(*previous);
      sub.thickness = previous->thickness + dT;
      sub.position = previous->position + d;
      Vec3 jitter;
      jitter.x = generator.realBetween(-j, j);
      jitter.y = generator.realBetween(-j, j);
      jitter.z = generator.realBetween(-j, j);
      sub.position = sub.position + jitter;
      sub.direction = sub.position - previous->position;
      sub.stepIndex = stepIndex;
      previous = &sub;
    }
    if (ended) break;
  }
}

}  // namespace gc
