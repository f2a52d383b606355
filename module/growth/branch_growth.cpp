/*
 * Lengthens one branch in passes: each steers a direction, plans an end point, lets a join or a
 * trunk move that end, and only then writes the node and fills the gap behind it with sub-nodes.
 * Direction, step and thickness carry over in the record, so the order of these updates shapes
 * every later pass.
 */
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
  // The average is shorter where the two disagree: at right angles with step 1, (1, 0, 0) and (0,
  // 1, 0) give (0.5, 0.5, 0), length about 0.71.
  return (direction + along) / 2;
}

}  // namespace

void growBranch(GrowthContext& context, int index, const GrowthSettings& settings) {
  const std::span<BranchRecord> records = context.records;
  const SearchIndex* search = context.search.get();
  RandomSource& generator = context.generator;
  BranchRecord& record = records[index];
  const int s = settings.segments;

  record.thickness = 0;
  record.centreFraction = generator.realBetween(settings.treeCenter * (1 - settings.treeCenterVariation),
                                                settings.treeCenter * (1 + settings.treeCenterVariation));
  const double qB = settings.qualityShift / s + 1;
  context.curves.fit(s);

  for (int p = 0; p < 2 * s; ++p) {
    PathNode& last = *record.tail;
    const Vec3 from = last.position;
    const StepCurve& curve = context.curves.at(p);

    steerBranch(context, index, p, settings);
    Vec3 end = from + record.direction;
    PathNode& node = appendNode(record);

    bool ended = false;
    // The new node is already the tail here, so a join is counted on it, while record.thickness is
    // still that of the previous step.
    if (tryJoin(records, index, end, from, settings, search)) {
      ended = true;
    } else if (end.y < 0) {
      ended = true;
    } else if (record.attached) {
      if (const PathNode* nearest = nearestTrunkNode(records, settings.trunks, end, search)) {
        // The last node of a trunk has no successor to aim at, so its stored direction serves as
        // the course.
        const Vec3 course = nearest->next ? nearest->next->position - nearest->position : nearest->direction;
        const Vec3 c = followCourse(record.direction, course, record.step);
        end = from + c;
        record.direction = c;
      }
    } else if (const PathNode* trunkNode = attachTest(records, index, end, settings, search)) {
      record.attached = true;
      const Vec3 c = followCourse(record.direction, trunkNode->next->position - trunkNode->position, record.step);
      end = from + c;
      record.direction = c;
    }
    node.position = end;

    record.thickness = record.thickness + curve.sinHalf * record.step;
    node.thickness = record.thickness;
    node.direction = end - from;
    const int stepIndex = p < s ? p : s;
    node.stepIndex = stepIndex;
    // The step changes during the first s passes only: with qB 1.1, a step of 2 becomes 2.2, then
    // 2.42.
    if (p < s) record.step = record.step * qB;
    record.segmentsGrown = record.segmentsGrown + 1;

    // Sub-nodes between the previous node and the new one, each jittered from the one before.
    const int n = settings.subSegments;
    // Taken once the end is final. With n = 4, three sub-nodes go in at quarter spacing; their
    // jitter adds up along the way, but the node itself stays put.
    const Vec3 d = (node.position - last.position) / n;
    const double dT = std::fabs(last.thickness - node.thickness) / n;
    const double j = length(d) * settings.branchCrookedness;
    PathNode* previous = &last;
    for (int i = 0; i < n - 1; ++i) {
      PathNode& sub = insertNodeAfter(record, *previous);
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
    // Left until here so that the closing step also gets its thickness and sub-nodes.
    if (ended) break;
  }
}

}  // namespace gc
