#pragma once

#include <ostream>

#include "module/host/plugin_interface.h"

namespace gc::cli {

// Runs the grovecraft command line: `grovecraft grow CROWN... [-o OUT]
// [--params FILE.json] [--set FIELD=VALUE]... [--paths FILE.json]
// [--module FILE.p]`, `--help` and `--version`. builtIn is the module linked
// into the program, or null. Help and version go to out, everything else to
// err. Returns the exit status: 0 done, 1 the build or its writing failed,
// 2 a bad argument or input file.
int runCommandLine(int argc, const char* const* argv, const GCModuleDescriptor* builtIn, std::ostream& out,
                   std::ostream& err, bool drawProgress);

}  // namespace gc::cli
