#pragma once

#include <cstdint>

namespace gc {

// TwigSettings: the parameters twig generation reads, with the record's types.
struct TwigSettings {
  std::int32_t twigType = 0;
  std::int32_t twigSegments = 0;
  std::int32_t twigFixedLength = 0;
  double twigCoverage = 0.0;
  double twigLength = 0.0;
  double twigRange = 0.0;
  double twigFixedLengthValue = 0.0;
};

}  // namespace gc
