/*
 * Finds the studio's executable beside the running one and replaces the current process with it.
 */
#include "cli/studio_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/grow_command.h"

namespace gc::cli {

std::filesystem::path studioProgram() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (error ? std::filesystem::path() : self.parent_path()) / "grovecraft-studio";
}

int runStudioProgram(int argc, const char* const* argv, std::ostream& err) {
  const std::string program = studioProgram().string();
  // The program's own path takes the place of argv[0], and the list must end in a null pointer for
  // execv.
  std::vector<char*> arguments{const_cast<char*>(program.c_str())};
  for (int k = 1; k < argc; ++k) arguments.push_back(const_cast<char*>(argv[k]));
  arguments.push_back(nullptr);
  // A successful execv discards this process's memory, and any output still buffered with it.
  std::cout.flush();
  err.flush();
  ::execv(program.c_str(), arguments.data());
  err << "grovecraft: the studio cannot be run: " << program << ": " << std::strerror(errno) << '\n';
  return kExitBuildFailed;
}

}  // namespace gc::cli
