#include "output/tube_quality.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "geometry/vec3.h"

namespace gc::testing {

namespace {

using Ring = std::array<int, 4>;

struct RingStep {
  Ring from;
  Ring to;
  std::size_t firstQuad;
};

Vec3 at(const FakeMesh& mesh, int point) {
  const auto& p = mesh.points[static_cast<std::size_t>(point)];
  return {p[0], p[1], p[2]};
}

double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool isTubeSurface(const std::string& surface) { return surface == "GC_trunk" || surface == "GC_twig"; }

// The ring steps of the foreground, in creation order.
std::vector<RingStep> ringSteps(const FakeMesh& mesh) {
  std::vector<RingStep> steps;
  const auto& polygons = mesh.polygons;
  for (std::size_t i = 0; i + 4 <= polygons.size();) {
    bool step = true;
    Ring from{}, to{};
    for (std::size_t k = 0; k < 4 && step; ++k) {
      const auto& p = polygons[i + k];
      step = p.points.size() == 4 && isTubeSurface(p.surface) && p.surface == polygons[i].surface;
      if (step) {
        from[k] = p.points[0];
        to[k] = p.points[3];
      }
    }
    for (std::size_t k = 0; k < 4 && step; ++k) {
      const auto& p = polygons[i + k].points;
      const std::size_t j = (k + 1) % 4;
      step = p[1] == from[j] && p[2] == to[j];
    }
    if (step) {
      steps.push_back({from, to, i});
      i += 4;
    } else {
      ++i;
    }
  }
  return steps;
}

struct RingShape {
  Vec3 centre;
  Vec3 axis;    // unit normal of the ring's plane
  Vec3 corner;  // unit direction from the centre to corner 0
  Vec3 sideY;   // unit, corner 1 to corner 0
  Vec3 sideZ;   // unit, corner 3 to corner 0
  double radius = 0.0;
};

RingShape shapeOf(const FakeMesh& mesh, const Ring& ring) {
  const Vec3 c0 = at(mesh, ring[0]), c1 = at(mesh, ring[1]), c2 = at(mesh, ring[2]), c3 = at(mesh, ring[3]);
  RingShape s;
  s.centre = (((c0 + c1) + c2) + c3) * 0.25;
  s.axis = normalized(cross(c0 - c2, c1 - c3));
  s.corner = normalized(c0 - s.centre);
  s.sideY = normalized(c0 - c1);
  s.sideZ = normalized(c0 - c3);
  s.radius = length(c0 - c1) * 0.5;
  return s;
}

// Rodrigues' rotation of v by the smallest rotation taking unit a to unit b.
Vec3 transport(const Vec3& v, const Vec3& a, const Vec3& b) {
  const Vec3 k = cross(a, b);
  const double s = length(k), c = dot(a, b);
  if (s < 1e-12) return c > 0.0 ? v : -v;
  const Vec3 n = k / s;
  return (v * c + cross(n, v) * s) + n * (dot(n, v) * (1.0 - c));
}

Vec3 alongPlane(const Vec3& v, const Vec3& normal) { return normalized(v - normal * dot(v, normal)); }

Vec3 newellNormal(const FakeMesh& mesh, const std::vector<int>& points) {
  Vec3 n{};
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Vec3 a = at(mesh, points[i]), b = at(mesh, points[(i + 1) % points.size()]);
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

bool trianglesDisagree(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  const Vec3 n1 = cross(b - a, c - a), n2 = cross(c - a, d - a);
  const Vec3 m1 = cross(b - a, d - a), m2 = cross(c - b, d - b);
  const double tiny = 1e-24;
  const bool first = length(n1) > tiny && length(n2) > tiny && dot(n1, n2) < 0.0;
  const bool second = length(m1) > tiny && length(m2) > tiny && dot(m1, m2) < 0.0;
  return first || second;
}

// Distance from p to the segment a–b and the parameter of its nearest point.
std::pair<double, double> segmentDistance(const Vec3& p, const Vec3& a, const Vec3& b) {
  const Vec3 ab = b - a;
  const double ll = dot(ab, ab);
  const double t = ll > 0.0 ? std::clamp(dot(p - a, ab) / ll, 0.0, 1.0) : 0.0;
  return {length(p - (a + ab * t)), t};
}

// "GC_branch" u of each polygon corner: the per-polygon value where one was
// written, else the point's.
class UValues {
 public:
  explicit UValues(const FakeMesh& mesh) {
    for (const auto& m : mesh.maps) {
      if (m.name != "GC_branch") continue;
      if (m.polygon < 0) {
        point_[m.point] = m.values[0];
      } else {
        corner_[{m.polygon, m.point}] = m.values[0];
      }
    }
  }
  float at(int polygon, int point) const {
    if (const auto c = corner_.find({polygon, point}); c != corner_.end()) return c->second;
    const auto p = point_.find(point);
    return p != point_.end() ? p->second : 0.0f;
  }

 private:
  std::map<int, float> point_;
  std::map<std::pair<int, int>, float> corner_;
};

}  // namespace

TubeDefects measureTubeDefects(const FakeMesh& mesh) {
  TubeDefects d;
  const std::vector<RingStep> steps = ringSteps(mesh);
  std::map<int, RingShape> shapes;  // by corner 0
  std::map<int, int> stepInto;      // ring (corner 0) → index of the step that ends on it
  for (std::size_t i = 0; i < steps.size(); ++i) {
    for (const Ring* ring : {&steps[i].from, &steps[i].to}) {
      if (!shapes.count((*ring)[0])) shapes[(*ring)[0]] = shapeOf(mesh, *ring);
    }
    stepInto[steps[i].to[0]] = static_cast<int>(i);
  }

  // Chains: each step's chain is that of the step ending on its first ring.
  std::vector<int> chainOf(steps.size());
  std::vector<int> chainStart;  // the first step of each chain
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const auto before = stepInto.find(steps[i].from[0]);
    if (before != stepInto.end() && static_cast<std::size_t>(before->second) < i) {
      chainOf[i] = chainOf[static_cast<std::size_t>(before->second)];
    } else {
      chainOf[i] = static_cast<int>(chainStart.size());
      chainStart.push_back(static_cast<int>(i));
    }
  }

  for (std::size_t i = 0; i < steps.size(); ++i) {
    const RingStep& step = steps[i];
    const RingShape& a = shapes[step.from[0]];
    const RingShape& b = shapes[step.to[0]];
    const Vec3 travel = b.centre - a.centre;
    const double scale = std::max({a.radius, b.radius, length(travel)});
    const double tolerance = 1e-9 * (1.0 + scale);

    // Crossing: with both axes turned along the travel, every corner of the
    // next ring lies ahead of this ring's plane and every corner of this
    // ring behind the next one's.
    if (length(travel) > tolerance) {
      const Vec3 na = dot(a.axis, travel) < 0.0 ? -a.axis : a.axis;
      const Vec3 nb = dot(b.axis, travel) < 0.0 ? -b.axis : b.axis;
      bool crossing = false;
      for (int k = 0; k < 4; ++k) {
        crossing = crossing || dot(at(mesh, step.to[k]) - a.centre, na) < -tolerance;
        crossing = crossing || dot(at(mesh, step.from[k]) - b.centre, nb) > tolerance;
      }
      d.crossingRings += crossing ? 1 : 0;

      // Twist: corner 0 carried by the bend's own rotation against corner 0.
      const Vec3 carried = alongPlane(transport(a.corner, na, nb), nb);
      const Vec3 actual = alongPlane(b.corner, nb);
      if (angleBetween(carried, actual) > 0.25 * 3.14159265358979 + 1e-9) ++d.twistedRings;
    }

    if (b.radius > a.radius * (1.0 + 1e-9) + 1e-12) ++d.growingRings;

    for (std::size_t k = 0; k < 4; ++k) {
      const auto& points = mesh.polygons[step.firstQuad + k].points;
      ++d.quads;
      if (trianglesDisagree(at(mesh, points[0]), at(mesh, points[1]), at(mesh, points[2]), at(mesh, points[3]))) {
        ++d.bowTies;
      }
      Vec3 centroid{};
      for (int p : points) centroid = centroid + at(mesh, p) * 0.25;
      const auto [gap, t] = segmentDistance(centroid, a.centre, b.centre);
      const Vec3 outward = centroid - (a.centre + travel * t);
      if (gap > tolerance && dot(newellNormal(mesh, points), outward) < 0.0) ++d.inwardQuads;
    }
  }

  // Joints: a side chain's first ring against the nearest centre line of a
  // chain one level up ("GC_density" holds each ring's chain depth, 0 for a
  // tree's main chain, whose first ring is the tree's foot).
  std::map<int, float> depthOf;
  for (const auto& m : mesh.maps) {
    if (m.name == "GC_density" && m.polygon < 0) depthOf[m.point] = m.values[0];
  }
  std::vector<float> chainDepth(chainStart.size());
  for (std::size_t chain = 0; chain < chainStart.size(); ++chain) {
    chainDepth[chain] = depthOf[steps[static_cast<std::size_t>(chainStart[chain])].from[0]];
  }
  for (std::size_t chain = 0; chain < chainStart.size(); ++chain) {
    if (chainDepth[chain] < 1.0f) continue;
    const Ring& first = steps[static_cast<std::size_t>(chainStart[chain])].from;
    const RingShape& base = shapes[first[0]];
    double best = std::numeric_limits<double>::infinity();
    const RingShape* host = nullptr;
    double hostRadius = 0.0;
    Vec3 hostAxisPoint;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      if (chainDepth[static_cast<std::size_t>(chainOf[i])] != chainDepth[chain] - 1.0f) continue;
      const RingShape& a = shapes[steps[i].from[0]];
      const RingShape& b = shapes[steps[i].to[0]];
      const auto [gap, t] = segmentDistance(base.centre, a.centre, b.centre);
      if (gap < best) {
        best = gap;
        host = t < 0.5 ? &a : &b;
        hostRadius = a.radius + (b.radius - a.radius) * t;
        hostAxisPoint = a.centre + (b.centre - a.centre) * t;
      }
    }
    if (host == nullptr) continue;
    ++d.joints;
    const double ratio = hostRadius > 0.0 ? base.radius / hostRadius : std::numeric_limits<double>::infinity();
    d.worstJointRatio = std::max(d.worstJointRatio, ratio);
    if (base.radius > hostRadius * (1.0 + 1e-9) + 1e-12) ++d.oversizedJoints;
    for (int point : first) {
      // Across the host's square, measured from its axis where the chain leaves it.
      const Vec3 offset = at(mesh, point) - hostAxisPoint;
      const double outside = std::max(std::abs(dot(offset, host->sideY)), std::abs(dot(offset, host->sideZ))) -
                             hostRadius;
      d.worstStickOut = std::max(d.worstStickOut, outside);
    }
  }

  // u spans of every trunk, branch and twig polygon that does not touch a root.
  std::set<int> rootPoints;
  for (const auto& p : mesh.polygons) {
    if (p.surface == "GC_root") rootPoints.insert(p.points.begin(), p.points.end());
  }
  const UValues u(mesh);
  for (std::size_t i = 0; i < mesh.polygons.size(); ++i) {
    const auto& p = mesh.polygons[i];
    if (!isTubeSurface(p.surface) || p.points.size() < 3) continue;
    if (std::any_of(p.points.begin(), p.points.end(), [&](int q) { return rootPoints.count(q) != 0; })) continue;
    float low = 2.0f, high = -2.0f;
    for (int q : p.points) {
      low = std::min(low, u.at(static_cast<int>(i), q));
      high = std::max(high, u.at(static_cast<int>(i), q));
    }
    if (high - low > 0.5f) ++d.wideUSpans;
  }
  return d;
}

std::string describe(const TubeDefects& d) {
  char line[512];
  std::snprintf(line, sizeof line,
                "quads %d, bow-ties %d, crossing rings %d, inward quads %d, twisted rings %d, growing rings %d, "
                "joints %d (oversized %d, worst ratio %.2f, stick-out %.1f mm), wide u spans %d",
                d.quads, d.bowTies, d.crossingRings, d.inwardQuads, d.twistedRings, d.growingRings, d.joints,
                d.oversizedJoints, d.worstJointRatio, d.worstStickOut * 1000.0, d.wideUSpans);
  return line;
}

}  // namespace gc::testing
