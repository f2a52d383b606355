#pragma once

#include <CLI/CLI.hpp>

#include "cli/grow_command.h"

namespace gc::cli {

// Adds --wind and --lod to the grow command.
void addGameTreeOptions(CLI::App& grow, GrowOptions& options);

}  // namespace gc::cli
