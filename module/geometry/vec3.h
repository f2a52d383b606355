#pragma once

#include <array>
#include <cmath>

#include "geometry/constants.h"

namespace gc {

// Vec3: a position, direction or offset in the host's frame (y up, ground y = 0).
//
// Plain value arithmetic. Every formula is written out in the order it is
// evaluated, so that results are identical on every machine; division by an
// exact zero gives the zero vector instead of infinities.
struct Vec3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  constexpr Vec3() = default;
  constexpr Vec3(double ax, double ay, double az) : x(ax), y(ay), z(az) {}

  // All three components set to s.
  static constexpr Vec3 fill(double s) { return {s, s, s}; }

  constexpr Vec3& operator+=(const Vec3& b) {
    x += b.x;
    y += b.y;
    z += b.z;
    return *this;
  }

  // The components as three contiguous doubles, as positions are handed to the host.
  constexpr std::array<double, 3> components() const { return {x, y, z}; }
};

constexpr Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec3 operator*(const Vec3& a, double s) { return {s * a.x, s * a.y, s * a.z}; }
constexpr Vec3 operator-(const Vec3& a) { return {-a.x, -a.y, -a.z}; }

// a ÷ s; the zero vector when s is exactly 0.
constexpr Vec3 operator/(const Vec3& a, double s) {
  if (s == 0.0) return {};
  return {a.x / s, a.y / s, a.z / s};
}

// True when any component differs from s.
constexpr bool operator!=(const Vec3& a, double s) { return a.x != s || a.y != s || a.z != s; }

// Exact component-wise equality (for tests and change checks).
constexpr bool operator==(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

inline double length(const Vec3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

inline double distance(const Vec3& a, const Vec3& p) {
  const double dx = a.x - p.x;
  const double dy = a.y - p.y;
  const double dz = a.z - p.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// a made unit length; the zero vector when its length is exactly 0.
inline Vec3 normalized(const Vec3& a) {
  const double l = length(a);
  if (l != 0.0) return a / l;
  return {};
}

constexpr Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The steps of angleBetween before its arc cosine: sets cosine to the
// cosine of the angle between a and b and returns false, or returns true
// with angle set where no arc cosine is needed (0 when either has zero
// length or the cosine rounds to 1 or past, pi at −1 or past).
inline bool settledAngle(const Vec3& a, const Vec3& b, double& angle, double& cosine) {
  const double la = length(a);
  const double lb = length(b);
  if (la == 0.0 || lb == 0.0) {
    angle = 0.0;
    return true;
  }
  cosine = (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb);
  if (cosine >= 1.0 || cosine <= -1.0) {
    angle = cosine >= 1.0 ? 0.0 : kPi;
    return true;
  }
  return false;
}

// Angle between two vectors in [0, pi]; 0 when either has zero length. The
// cosine is clamped so that rounding just past ±1 still gives 0 or pi.
inline double angleBetween(const Vec3& a, const Vec3& b) {
  double angle = 0.0;
  double cosine = 0.0;
  return settledAngle(a, b, angle, cosine) ? angle : std::acos(cosine);
}

// Rotations about the axes through the origin by an angle given as its
// cosine c and sine s, for turning many vectors by one angle; they compute
// exactly what the rotations by an angle below compute.
constexpr Vec3 rotateXBy(const Vec3& a, double c, double s) { return {a.x, a.y * c + a.z * s, -a.y * s + a.z * c}; }
constexpr Vec3 rotateYBy(const Vec3& a, double c, double s) { return {a.x * c - a.z * s, a.y, a.x * s + a.z * c}; }
constexpr Vec3 rotateZBy(const Vec3& a, double c, double s) { return {a.x * c + a.y * s, -a.x * s + a.y * c, a.z}; }

// Rotations about the axes through the origin. Each turns by -t in the
// right-handed sense (rotateY by a positive t takes +x towards +z).
// rotateX and rotateZ return their operand untouched for t exactly 0;
// rotateY always evaluates, which can change the sign of a zero component.
inline Vec3 rotateX(const Vec3& a, double t) {
  if (t == 0.0) return a;
  return rotateXBy(a, std::cos(t), std::sin(t));
}

inline Vec3 rotateY(const Vec3& a, double t) { return rotateYBy(a, std::cos(t), std::sin(t)); }

inline Vec3 rotateZ(const Vec3& a, double t) {
  if (t == 0.0) return a;
  return rotateZBy(a, std::cos(t), std::sin(t));
}

}  // namespace gc
