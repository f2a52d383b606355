#pragma once

#include <cstdint>

namespace gc {

// What an edit does to a value before it is stored.
enum class SetRule {
  kNone,
  kAtLeast,         // below bound becomes bound
  kAtMost,          // above bound becomes bound
  kZeroBecomes,     // exactly 0 (either sign) becomes bound
  kAbsolute,        // negative becomes its absolute value
  kAtMostBranches,  // above `branches` becomes `branches`
};

// Whether the rule only keeps the value on one side of its bound, so that
// applying it again to a value from elsewhere (a preset) is a plain limit.
constexpr bool isLimit(SetRule rule) { return rule == SetRule::kAtLeast || rule == SetRule::kAtMost; }

// value after rule with bound; branches is the record's current branch count.
template <class T>
T applySetRule(SetRule rule, double bound, std::int32_t branches, T value) {
  const auto limit = static_cast<T>(bound);
  switch (rule) {
    case SetRule::kNone:
      return value;
    case SetRule::kAtLeast:
      return value < limit ? limit : value;
    case SetRule::kAtMost:
      return value > limit ? limit : value;
    case SetRule::kZeroBecomes:
      return value == 0 ? limit : value;
    case SetRule::kAbsolute:
      return value < 0 ? -value : value;
    case SetRule::kAtMostBranches:
      return value > static_cast<T>(branches) ? static_cast<T>(branches) : value;
  }
  return value;
}

}  // namespace gc
