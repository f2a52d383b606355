#include <unistd.h>

#include <iostream>

#include "cli/command_line.h"

// The module linked into the command.
extern "C" GCModuleDescriptor _mod_descrip;

int main(int argc, char** argv) {
  return gc::cli::runCommandLine(argc, argv, &_mod_descrip, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
