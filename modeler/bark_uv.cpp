/*
 * Scales the "GC_branch" values of tube polygons into lengths and stores them as a second texture
 * map. One pass measures a perimeter for points on ring edges, the next hands measured perimeters
 * to points left without one, and the last two loops write point values and corner values.
 * CornerCursor walks the corner list forward alongside the polygons, so the layer's corners must
 * be in order, as finish leaves them, before addBarkUv runs.
 */
#include "modeler/bark_uv.h"

#include <array>
#include <cmath>
#include <span>
#include <string_view>
#include <vector>

namespace gc::modeler {

namespace {

constexpr std::string_view kBranchMap = "GC_branch";
constexpr float kQuarterTurn = 0.25f;

bool isTube(const std::string* surface) {
  return surface && (*surface == "GC_trunk" || *surface == "GC_twig" || *surface == "GC_root");
}

const VertexMap* branchMap(const ForegroundLayer& layer) {
  for (const VertexMap& map : layer.maps()) {
    if (map.type == GC_VMAP_TXUV && map.name == kBranchMap && map.dimension == 2) return &map;
  }
  return nullptr;
}

// The "GC_branch" values of polygons visited in ascending order: a corner's
// own value, else its point's.
class CornerCursor {
 public:
  explicit CornerCursor(const VertexMap& map) : map_(map) {}

  // next_ rests on the polygon's first corner, so its points can be asked for in any order, but a
  // lower polygon number after a higher one would miss its corners. The span is empty when the
  // point has no value either.
  std::span<const float> at(std::uint32_t polygon, std::uint32_t point) {
    const auto& corners = map_.corners();
    while (next_ < corners.size() && corners[next_].polygon < polygon) ++next_;
    for (std::size_t c = next_; c < corners.size() && corners[c].polygon == polygon; ++c) {
      if (corners[c].point == point) return map_.values(corners[c]);
    }
    return map_.hasPoint(point) ? map_.point(point) : std::span<const float>{};
  }

 private:
  const VertexMap& map_;
  std::size_t next_ = 0;
};

double distanceBetween(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

}  // namespace

void addBarkUv(ForegroundLayer& layer, double referenceLength) {
  const VertexMap* branch = branchMap(layer);
  if (!branch) return;
  const std::size_t polygonCount = layer.polygons().size();
  std::vector<double> perimeter(layer.points().size(), 0.0);
  std::vector<std::uint32_t> tubes;

  // Each ring's perimeter, from its edges.
  CornerCursor cursor(*branch);
  std::vector<std::span<const float>> uvs;
  for (std::uint32_t p = 0; p < polygonCount; ++p) {
    if (!isTube(layer.surfaceOf(p))) continue;
    tubes.push_back(p);
    const std::span<const std::uint32_t> points = layer.pointsOf(p);
    uvs.clear();
    for (const std::uint32_t point : points) uvs.push_back(cursor.at(p, point));
    for (std::size_t i = 0; i < points.size(); ++i) {
      const std::size_t j = (i + 1) % points.size();
      const std::uint32_t a = points[i], b = points[j];
      const std::span<const float> ua = uvs[i], ub = uvs[j];
      // Equal v rules out edges along the tube. For u 0.75 and 1.0 on an edge 0.1 long, the
      // perimeter is 0.1 / 0.25 = 0.4.
      if (ua.size() != 2 || ub.size() != 2 || ua[1] != ub[1] || std::abs(std::abs(ua[0] - ub[0]) - kQuarterTurn) > 1e-6f) {
        continue;
      }
      const double around = distanceBetween(layer.points()[a], layer.points()[b]) / kQuarterTurn;
      // Zero stands for not yet measured; the first edge to give a length wins.
      if (perimeter[a] == 0.0) perimeter[a] = around;
      if (perimeter[b] == 0.0) perimeter[b] = around;
    }
  }
  // Apexes take a neighbour's.
  for (const std::uint32_t p : tubes) {
    // The first measured perimeter among the polygon's points. If there is none it stays 0, and so
    // does the u of those points.
    double known = 0.0;
    for (const std::uint32_t point : layer.pointsOf(p)) known = known != 0.0 ? known : perimeter[point];
    for (const std::uint32_t point : layer.pointsOf(p)) {
      if (perimeter[point] == 0.0) perimeter[point] = known;
    }
  }

  const auto barkOf = [&](std::span<const float> uv, std::uint32_t point) {
    return std::array<float, 2>{static_cast<float>(uv[0] * perimeter[point]),
                                static_cast<float>(uv[1] * referenceLength)};
  };
  // The cursor and the spans in uvs refer to the map's old place, so neither may be used after
  // this call.
  VertexMap& bark = layer.map(GC_VMAP_TXUV, kBarkUvMap, 2);
  // The map reference of "GC_branch" may move when the bark map is made.
  branch = branchMap(layer);
  std::vector<std::uint8_t> done(layer.points().size(), 0);
  for (const std::uint32_t p : tubes) {
    for (const std::uint32_t point : layer.pointsOf(p)) {
      if (done[point] || !branch->hasPoint(point) || branch->point(point).size() != 2) continue;
      done[point] = 1;
      layer.setPointValue(bark, point, barkOf(branch->point(point), point));
    }
  }
  for (const CornerValue& corner : branch->corners()) {
    if (corner.count != 2 || !isTube(layer.surfaceOf(corner.polygon))) continue;
    // With a perimeter of 0.4, a seam corner at u 1.0 gets 0.4 even where its point's own u of 0
    // gives 0.
    layer.addCornerValue(bark, corner.polygon, corner.point, barkOf(branch->values(corner), corner.point));
  }
  layer.finish();
}

}  // namespace gc::modeler
