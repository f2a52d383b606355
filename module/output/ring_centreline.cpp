#include "output/ring_centreline.h"

#include <cmath>
#include <cstring>

namespace gc {

namespace {

double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

constexpr double kSqrt2 = 1.4142135623730951;

// Equal to the bit, zeros' signs included.
bool sameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; }

// True when the discs of two neighbouring rings (a before b) cross: each
// must lie wholly ahead of the other's plane, seen along the travel.
bool discsCross(const Vec3& ca, const Vec3& na, double ra, const Vec3& cb, const Vec3& nb, double rb) {
  const Vec3 travel = cb - ca;
  const double c = dot(na, nb);
  const double sine = std::sqrt(std::max(0.0, 1.0 - c * c));
  const double aheadOfA = dot(travel, na) - rb * kSqrt2 * sine;
  const double behindB = dot(travel, nb) - ra * kSqrt2 * sine;
  return !(aheadOfA > 0.0 && behindB > 0.0);
}

}  // namespace

void ringCentreline(const std::vector<Vec3>& centres, const std::vector<double>& radii, const Vec3& firstTangent,
                    std::vector<CentrelineRing>& rings) {
  // The rings kept so far, by node, with their tangents.
  rings.resize(centres.size());
  for (std::size_t i = 0; i < rings.size(); ++i) rings[i] = {i, Vec3{}};
  if (centres.empty()) return;

  // Finds the tangents from ring `from` on. Past ring `changedTo` a ring's
  // neighbours are those it had when its tangent was last found, so once a
  // tangent comes out as it was, so would every later one.
  const auto findTangents = [&](std::size_t from, std::size_t changedTo) {
    Vec3 previous = from > 0 ? rings[from - 1].tangent : firstTangent;
    // Each segment's direction is one ring's out and the next one's in.
    Vec3 out = from > 0 ? normalized(centres[rings[from].node] - centres[rings[from - 1].node]) : Vec3{};
    for (std::size_t k = from; k < rings.size(); ++k) {
      const Vec3 in = out;
      out = k + 1 < rings.size() ? normalized(centres[rings[k + 1].node] - centres[rings[k].node]) : Vec3{};
      Vec3 tangent = k == 0 && firstTangent != 0.0 ? firstTangent : normalized(in + out);
      if (tangent == Vec3{}) tangent = in != 0.0 ? in : previous;
      if (tangent == Vec3{}) tangent = Vec3{0.0, 1.0, 0.0};
      if (k > changedTo && sameBits(tangent, rings[k].tangent)) return;
      rings[k].tangent = tangent;
      previous = tangent;
    }
  };
  findTangents(0, rings.size());

  // Pairs before this one are known not to cross.
  std::size_t scanFrom = 0;
  for (;;) {
    if (rings.size() <= 2) {
      // Two rings that still cross: a last ring parallel to a fixed first
      // one may clear it.
      const std::size_t last = rings.back().node;
      if (rings.size() == 2 && firstTangent != 0.0 &&
          discsCross(centres[0], rings[0].tangent, radii[0], centres[last], rings[1].tangent, radii[last]) &&
          !discsCross(centres[0], firstTangent, radii[0], centres[last], firstTangent, radii[last])) {
        rings[1].tangent = firstTangent;
      }
      break;
    }

    // The first crossing pair gives up one inner ring: the later one unless
    // it is the last.
    std::size_t drop = 0;
    for (std::size_t k = scanFrom; k + 1 < rings.size() && drop == 0; ++k) {
      const std::size_t a = rings[k].node, b = rings[k + 1].node;
      if (discsCross(centres[a], rings[k].tangent, radii[a], centres[b], rings[k + 1].tangent, radii[b])) {
        drop = k + 1 < rings.size() - 1 ? k + 1 : k;
      }
    }
    if (drop == 0) break;
    rings.erase(rings.begin() + static_cast<std::ptrdiff_t>(drop));
    // Only the two rings now either side of the gap have new neighbours; the
    // pairs wholly before them are unchanged and did not cross.
    findTangents(drop - 1, drop);
    scanFrom = drop >= 2 ? drop - 2 : 0;
  }
}

}  // namespace gc
