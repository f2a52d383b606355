#pragma once

#include <filesystem>
#include <ostream>

namespace gc::cli {

// The studio's own program, grovecraft-studio, in the folder of the running
// program (bin/ installed, cli/ in the build tree). The studio is a program
// of its own so that the server library and its TLS libraries load only
// for the studio.
std::filesystem::path studioProgram();

// Replaces the process with the studio's program, handing it the argc
// arguments of argv as given (argv[0] aside), so that the studio keeps this process, its signals and
// its limits. Returns only when the program cannot be run: the exit status
// 1 after telling why on err.
int runStudioProgram(int argc, const char* const* argv, std::ostream& err);

}  // namespace gc::cli
