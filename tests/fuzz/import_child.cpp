// Fuzz target: crown bytes through the isolated import itself, the child
// process the crown reader runs assimp in, with a short time limit. The first
// byte picks the file's format, the rest is the file. Whatever the importer
// does (a result, an error, a crash, a loop), the caller must get a sound
// layer, a ModelerError naming the file, or std::bad_alloc, within the limit.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <string_view>

#include "fuzz/support/crown_check.h"
#include "modeler/assimp_library.h"
#include "modeler/isolated_import.h"
#include "modeler/modeler_error.h"

// Present only in sanitizer builds.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

constexpr std::array<std::string_view, 5> kExtensions = {".ply", ".stl", ".lwo", ".dae", ".off"};

// Far beyond what an input of the fuzzer's sizes takes, far below libFuzzer's
// own -timeout.
constexpr std::chrono::milliseconds kImportTimeout{2000};

std::filesystem::path inputFile(std::string_view extension) {
  return std::filesystem::temp_directory_path() /
         ("gc-fuzz-import-" + std::to_string(::getpid()) + std::string(extension));
}

// Removes the temporary files when the program ends.
struct InputFileCleanup {
  ~InputFileCleanup() {
    for (const std::string_view extension : kExtensions) {
      std::error_code ignored;
      std::filesystem::remove(inputFile(extension), ignored);
    }
  }
} cleanup;

// The child's import. The fuzzer's crash handlers, inherited through the
// fork, would take a crash of the child for one of the fuzzer and report its
// input; the child dies as a plain process instead, without a word.
gc::modeler::BackgroundLayer importAsAPlainProcess(const std::filesystem::path& path) {
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
  for (const int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE}) ::signal(signal, SIG_DFL);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) ::dup2(null, STDERR_FILENO);
  return gc::modeler::importWithAssimpLibrary(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::filesystem::path path = inputFile(kExtensions[data[0] % kExtensions.size()]);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    if (!out) gc::fuzz::fault("the fuzz input cannot be written to " + path.string());
  }
  const auto start = std::chrono::steady_clock::now();
  try {
    const gc::modeler::BackgroundLayer layer = gc::modeler::importIsolated(path, importAsAPlainProcess, kImportTimeout);
    if (layer.source != path.string()) gc::fuzz::fault("the layer does not name its file");
    gc::fuzz::checkCrown(layer);
  } catch (const gc::modeler::ModelerError& e) {
    if (std::string_view(e.what()).find(path.string()) == std::string_view::npos) {
      gc::fuzz::fault(std::string("an import error does not name the file: ") + e.what());
    }
  } catch (const std::bad_alloc&) {
    // The child ran out of memory: so does the caller.
  }
  // The limit, with room for a slow machine to kill and reap the child.
  if (std::chrono::steady_clock::now() - start > kImportTimeout + std::chrono::seconds(5)) {
    gc::fuzz::fault("the import outlived its time limit");
  }
  return 0;
}
