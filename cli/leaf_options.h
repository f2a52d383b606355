#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "cli/grow_command.h"

namespace gc::cli {

// Adds --leaves and --leaf-texture to the grow command.
void addLeafOptions(CLI::App& grow, GrowOptions& options);

// The leaf fields for the grow command's help: name, unit and meaning.
std::string leafFieldList();

}  // namespace gc::cli
