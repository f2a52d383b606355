/*
 * Declares the studio subcommand and binds its arguments to the caller's objects; the values
 * arrive only when app parses, so options and limits must still exist then.
 */
#include "cli/studio_command_line.h"

#include <string>

namespace gc::cli {

CLI::App* addStudioCommand(CLI::App& app, StudioOptions& options, RunLimits& limits, std::string_view footerTail) {
  CLI::App* studio = app.add_subcommand("studio", "Serve the tool's panel and the growing tree to a local web browser.");
  studio->add_option("crowns", options.crowns, "Crown files, one background layer each")->required();
  studio->add_option("--port", options.port, "Port on 127.0.0.1 (0 picks a free one)")->check(CLI::Range(0, 65535));
  studio->add_option("--presets", options.presetsFolder, "The presets folder (default: the user's data folder)");
  studio->add_option("--module", options.modulePath, "Load the tool from this module file instead");
  addRunLimitOptions(*studio, limits);
  // The blank line after the examples sets footerTail apart as its own paragraph.
  studio->footer(std::string("Examples:\n"
                             "  grovecraft studio samples/round.obj\n"
                             "  grovecraft studio samples/tall.obj --port 8080\n\n") +
                 std::string(footerTail));
  // The app owns the subcommand, so the pointer is valid only as long as app is.
  return studio;
}

}  // namespace gc::cli
