// Fuzz target: crown bytes as an LWO file through the crown reader's assimp
// import, in this process (the reader runs it in a child, which would hide
// assimp's crashes from the fuzzer and fork once per input). The import takes
// a path, so each input is written to a temporary file first. A bad crown
// must be refused with a ModelerError.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "fuzz/support/crown_check.h"
#include "modeler/assimp_import.h"
#include "modeler/modeler_error.h"

namespace {

const std::filesystem::path& inputFile() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("gc-fuzz-crown-" + std::to_string(::getpid()) + ".lwo");
  return path;
}

// Removes the temporary file when the program ends.
struct InputFileCleanup {
  ~InputFileCleanup() {
    std::error_code ignored;
    std::filesystem::remove(inputFile(), ignored);
  }
} cleanup;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(inputFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) gc::fuzz::fault("the fuzz input cannot be written to " + inputFile().string());
  }
  try {
    gc::fuzz::checkCrown(gc::modeler::importWithAssimp(inputFile()));
  } catch (const gc::modeler::ModelerError&) {
    // A refused crown is the reader doing its job.
  }
  return 0;
}
