#pragma once

#include <string_view>

#include <CLI/CLI.hpp>

#include "cli/run_limits.h"
#include "studio/server/studio_command.h"

namespace gc::cli {

// Adds the `studio` subcommand to app, reading its arguments into options
// and limits, with footerTail after its examples. The grovecraft command
// parses its arguments with it, and so does the studio's own program that it
// runs.
CLI::App* addStudioCommand(CLI::App& app, StudioOptions& options, RunLimits& limits, std::string_view footerTail);

}  // namespace gc::cli
