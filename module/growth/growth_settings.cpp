#include "growth/growth_settings.h"

namespace gc {

ToolInstance growthSettings(const ToolInstance& instance) {
  ToolInstance settings = instance;
  if (settings.branches < 0) settings.branches = 0;
  if (settings.segments < 1) settings.segments = 4;
  if (settings.iterations < 1) settings.iterations = 1;
  if (settings.subSegments < 1) settings.subSegments = 1;
  return settings;
}

}  // namespace gc
