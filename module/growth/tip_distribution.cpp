#include "growth/tip_distribution.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "geometry/constants.h"
#include "growth/polygon_measures.h"
#include "growth/path_building.h"
#include "growth/polygon_point.h"
#include "growth/tip_spacing.h"

namespace gc {

namespace {

// How far the branch from this tip has to reach: from the axis point at half
// the tree-centre height for a crown tip, along a bent curve to the axis otherwise.
double reachEstimate(const Vec3& tip, bool crown, const GrowthSettings& settings) {
  const double h = std::sqrt(tip.x * tip.x + tip.z * tip.z);
  if (crown) {
    const double d = tip.y - (settings.treeCenter / 2) * settings.backgroundTop;
    return std::sqrt(d * d + h * h);
  }
  const double b = std::fabs(settings.branchBend);
  const double c = std::cos(20 * b / kPi) * b;
  const double m = c * h / 2;
  return std::sqrt(m * m + h * h);
}

// Where the tips will lie: the polygons' box, widened by the jitter.
NodeBox tipRegion(const SourcePolygon* polygons, int polygonCount, double jitter) {
  NodeBox region = polygonBounds(polygons, polygonCount);
  const double room = std::fabs(jitter);
  region.low = region.low - Vec3{room, room, room};
  region.high = region.high + Vec3{room, room, room};
  return region;
}

// A few cubes for every tip, so that the spacing queries read cubes that hold
// about one tip each.
std::size_t tipCubeBudget(int branches) {
  return static_cast<std::size_t>(std::clamp(16.0 * branches, 4096.0, 16777216.0));
}

}  // namespace

void distributeTips(std::span<BranchRecord> records, const SourcePolygon* polygons, int polygonCount,
                    const GrowthSettings& settings, RandomSource& generator, SearchMode mode,
                    FlatPolygonCache& flats) {
  const double area = totalArea(polygons, polygonCount);
  const double tipSpacing = std::sqrt(area / settings.branches) * settings.distributionPower;
  const int segments = settings.segments;
  const double q = settings.qualityShift / segments + 1;
  // 1 + q + … + q^(segments − 1); for q = 1 (no quality shift) that sum is segments.
  const double seriesSum = q == 1 ? segments : (1 - std::pow(q, segments)) / (1 - q);
  const double minimumStep = 0.2 * settings.backgroundTop / (2 * segments);

  // Each polygon is laid flat on its first draw and kept for the next ones.
  flats.resize(polygonCount);

  // Every radius asked for is below tipSpacing. The tips lie on the polygons,
  // moved along their normals by at most the jitter.
  PlacedTips placed(mode, tipSpacing, tipRegion(polygons, polygonCount, settings.tipsJitter),
                    tipCubeBudget(settings.branches));
  for (BranchRecord& record : records) {
    // Candidates keep a spacing that shrinks with each try; the last is taken untested.
    int g = 0;
    Vec3 p;
    for (int k = 0;;) {
      g = generator.intBetween(0, polygonCount - 1);
      p = randomPointOn(flats.flat(polygons, g), generator);
      ++k;
      if (k > settings.iterations) break;
      const double radius = tipSpacing / (static_cast<double>(k) / settings.iterations + 1);
      if (spacingTest(placed, p, radius, settings.tipSpacingTest != 0, generator)) break;
    }

    const Vec3 normal = polygons[g].normal;
    p = p + normal * generator.realBetween(-settings.tipsJitter, settings.tipsJitter);
    placed.add(p);

    PathLink tip = makePathNode(record);
    tip->position = p;
    tip->direction = -normal;
    tip->thickness = settings.branchThickness;
    tip->stepIndex = 0;
    record.head = std::move(tip);
    record.tail = record.head.get();
    record.thickness = settings.branchThickness;
    record.tipNormal = normal;

    if (settings.treeCenter * settings.backgroundTop < p.y) {
      record.crown = 1;
    } else {
      record.crown = 0;
      record.direction = normalized(Vec3{0.0, settings.branchBend, 0.0});
    }

    const double reach = reachEstimate(p, record.crown == 1, settings);
    record.step = (reach / seriesSum) * 0.7;
    if (record.step < minimumStep) record.step = minimumStep;
  }
}

void distributeTips(std::span<BranchRecord> records, const SourcePolygon* polygons, int polygonCount,
                    const GrowthSettings& settings, RandomSource& generator, SearchMode mode) {
  FlatPolygonCache flats;
  distributeTips(records, polygons, polygonCount, settings, generator, mode, flats);
}

}  // namespace gc
