#pragma once

// The angle constants of the tree generator. Pi is the decimal 3.1415926535898,
// not the double nearest to pi: grown trees depend on its exact value, and the
// fractions below are derived from it once, here.
namespace gc {

inline constexpr double kPi = 3.1415926535898;
inline constexpr double kHalfPi = kPi / 2;
inline constexpr double kQuarterPi = kPi / 4;
inline constexpr double kEighthPi = kPi / 8;
inline constexpr double kThreeQuarterPi = 3 * kPi / 4;

}  // namespace gc
