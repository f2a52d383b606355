/*
 * Finds the presets installed beside the running program and seeds a presets folder from them. An
 * empty path from the lookup turns the copy into a no-op that returns 0. Files gather under a
 * temporary sibling name, and one rename at the end publishes them.
 */
#include "modeler/starter_presets.h"

#include <unistd.h>

#include <string>
#include <system_error>

#include "modeler/modeler_error.h"
#include "modeler/printable_text.h"

namespace gc::modeler {

// Two parents up from the resolved executable: /opt/x/bin/app gives
// /opt/x/share/grovecraft/presets.
std::filesystem::path starterPresetsFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return program.parent_path().parent_path() / "share" / "grovecraft" / "presets";
}

int copyStarterPresets(const std::filesystem::path& starters, const std::filesystem::path& folder) {
  std::error_code error;
  // symlink_status does not follow links, so even a dangling link at folder counts as existing.
  // The is_directory test runs last and leaves error clear for the check below, which matters when
  // parent is empty.
  if (starters.empty() || std::filesystem::exists(std::filesystem::symlink_status(folder, error)) ||
      !std::filesystem::is_directory(starters, error)) {
    return 0;
  }
  const auto fail = [&](const std::string& why) {
    throw ModelerError(printableText(folder.string()) + ": the presets folder cannot be made (" + why + ")");
  };
  const std::filesystem::path parent = folder.parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, error);
  if (error) fail(error.message());
  // A hidden name beside the folder, of this process only.
  const std::filesystem::path copy =
      parent / ("." + folder.filename().string() + ".starters-" + std::to_string(::getpid()));
  // Leftovers under a reused process id would make copy_file throw on a name already there.
  std::filesystem::remove_all(copy, error);
  std::filesystem::create_directory(copy, error);
  if (error) fail(error.message());
  int copied = 0;
  try {
    for (const auto& entry : std::filesystem::directory_iterator(starters)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with('.') || !entry.is_regular_file()) continue;
      std::filesystem::copy_file(entry.path(), copy / name);
      ++copied;
    }
  } catch (const std::filesystem::filesystem_error& e) {
    std::filesystem::remove_all(copy, error);
    fail(e.code().message());
  }
  // Both names share a parent, so no data moves; a folder that has gained files meanwhile makes
  // this fail.
  std::filesystem::rename(copy, folder, error);
  if (error) {
    std::filesystem::remove_all(copy, error);
    // Another process made the folder first: its copy is as good.
    if (std::filesystem::is_directory(folder, error)) return 0;
    fail("it cannot be renamed into place");
  }
  return copied;
}

}  // namespace gc::modeler
