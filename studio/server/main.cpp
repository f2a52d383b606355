// grovecraft-studio, the studio's own program: `grovecraft studio ...` runs
// it with its arguments, so that only the studio loads the server library.

#include <iostream>

#include "cli/grow_command.h"
#include "cli/studio_command_line.h"
#include "modeler/modeler_error.h"

// The module linked into the program.
extern "C" GCModuleDescriptor _mod_descrip;

int main(int argc, char** argv) {
  CLI::App app("Serves the tool's panel and the growing tree to a local web browser.", "grovecraft");
  app.require_subcommand(1);
  gc::cli::StudioOptions options;
  gc::cli::RunLimits limits;
  gc::cli::addStudioCommand(app, options, limits, "");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? gc::cli::kExitOk : gc::cli::kExitBadInput;
  }
  try {
    gc::cli::applyRunLimits(limits);
  } catch (const gc::modeler::ModelerError& e) {
    std::cerr << "grovecraft: " << e.what() << '\n';
    return gc::cli::kExitBadInput;
  }
  return gc::cli::runStudio(options, &_mod_descrip, std::cout, std::cerr);
}
