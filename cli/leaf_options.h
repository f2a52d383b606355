#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "cli/grow_command.h"

namespace gc::cli {

// Adds --leaves and --leaf-texture to the grow command.
void addLeafOptions(CLI::App& grow, GrowOptions& options);

// Adds --leaves to `preset add`: the leaves the preset carries beside the
// tool's record, in a file of their own.
void addPresetLeafOption(CLI::App& add, std::string& kind);

// The leaf fields for the grow command's help: name, unit and meaning.
std::string leafFieldList();

}  // namespace gc::cli
