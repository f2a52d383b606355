#pragma once

#include <cstdint>
#include <string>

#include <CLI/CLI.hpp>

namespace gc::cli {

// The limits of a run that reads crowns and grows trees, as given on its
// command line: the memory the whole run may use and how long a crown of a
// format other than OBJ may take to import.
struct RunLimits {
  std::string maxMemory;     // empty: defaultMemoryLimit()
  double importSeconds = 0;  // 0: the importer's default
};

// Adds --max-memory and --import-timeout to command, reading into limits.
void addRunLimitOptions(CLI::App& command, RunLimits& limits);

// Sets the import time limit and this process's address space; returns the
// memory budget in bytes, which a batch shares out among its workers. Throws
// modeler::ModelerError naming the option whose value is wrong.
std::uint64_t applyRunLimits(const RunLimits& limits);

}  // namespace gc::cli
