#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "module/host/plugin_interface.h"

namespace gc::cli {

// What `grovecraft studio` was asked to do.
struct StudioOptions {
  std::vector<std::string> crowns;  // one background layer each, in order
  int port = 8642;                  // on 127.0.0.1; 0 picks a free port
  std::string presetsFolder;        // empty for the default folder
  std::string modulePath;           // a .p to load instead of the built-in module
};

// Runs the studio: takes up the tool of the module (modulePath, else
// builtIn) for one session over the crowns, with the presets of the presets
// folder on its shelf, serves its panel and its tree on
// 127.0.0.1 and prints "Grovecraft Studio: http://127.0.0.1:PORT/" on out.
// Serves until SIGINT or SIGTERM, then ends the tool; a build running then
// is left unfinished and the process ends at once, with status 0 as well.
// Message boxes and errors ("grovecraft: ...") go to err. Returns an exit
// status: 0 after a stop, 2 for a bad crown, module, folder or port (one in
// use included).
int runStudio(const StudioOptions& options, const GCModuleDescriptor* builtIn, std::ostream& out,
              std::ostream& err);

}  // namespace gc::cli
