/*
 * Declares the two limit options on a command and, once the command line is parsed, puts their
 * values into effect for this process. The RunLimits object links the two steps, so it must
 * outlive parsing.
 */
#include "cli/run_limits.h"

#include <chrono>
#include <cmath>

#include "cli/memory_limit.h"
#include "modeler/isolated_import.h"
#include "modeler/modeler_error.h"

namespace gc::cli {

void addRunLimitOptions(CLI::App& command, RunLimits& limits) {
  command.add_option("--max-memory", limits.maxMemory,
                     "Memory the whole run may use, all workers together, e.g. 512M or 4G "
                     "(default: half the physical memory)");
  command.add_option("--import-timeout", limits.importSeconds,
                     "Seconds a crown of a format other than .obj may take to import (default: 300)")
      ->check(CLI::Range(0.001, 86400.0));
}

std::uint64_t applyRunLimits(const RunLimits& limits) {
  if (limits.importSeconds > 0) {
    // Rounding up keeps a fraction of a millisecond from shortening the limit: 1.2345 seconds
    // becomes 1235 ms, and a tiny positive value never becomes 0.
    modeler::setImportTimeout(
        std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(limits.importSeconds * 1000))));
  }
  std::uint64_t budget = defaultMemoryLimit();
  if (!limits.maxMemory.empty()) {
    try {
      budget = parseMemorySize(limits.maxMemory);
    } catch (const modeler::ModelerError& e) {
      throw modeler::ModelerError(std::string("--max-memory ") + e.what());
    }
  }
  limitAddressSpace(budget);
  return budget;
}

}  // namespace gc::cli
