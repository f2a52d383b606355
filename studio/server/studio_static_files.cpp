/*
 * Maps URL paths to the page's files through one fixed table and finds the folder they lie in.
 * find() and check() walk the same table, so a file that can be served is also one whose presence
 * can be tested beforehand.
 */
#include "studio/server/studio_static_files.h"

#include <array>

#include "modeler/modeler_error.h"

namespace gc::cli {

namespace {

struct Entry {
  std::string_view url;
  std::string_view file;  // inside the folder
  std::string_view contentType;
};

// Not text/javascript: the server library compresses text/* bodies with its
// slowest brotli setting, seconds for three.js on the loopback.
constexpr std::string_view kJavaScript = "application/javascript; charset=utf-8";

// The size must match the rows: too small does not compile, and too large leaves an empty entry
// that check() reports as missing.
constexpr std::array<Entry, 18> kEntries = {{
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/studio.css", "studio.css", "text/css; charset=utf-8"},
    {"/studio.js", "studio.js", kJavaScript},
    {"/panel.js", "panel.js", kJavaScript},
    {"/view.js", "view.js", kJavaScript},
    {"/normals.js", "normals.js", kJavaScript},
    {"/change_answer.js", "change_answer.js", kJavaScript},
    {"/leaves.js", "leaves.js", kJavaScript},
    {"/history.js", "history.js", kJavaScript},
    {"/seed_shuffle.js", "seed_shuffle.js", kJavaScript},
    {"/shelf.js", "shelf.js", kJavaScript},
    {"/wind.js", "wind.js", kJavaScript},
    {"/vendor/three/three.module.js", "node_modules/three/build/three.module.js", kJavaScript},
    {"/vendor/three/three.core.js", "node_modules/three/build/three.core.js", kJavaScript},
    {"/vendor/three/OrbitControls.js", "node_modules/three/examples/jsm/controls/OrbitControls.js", kJavaScript},
    {"/vendor/three/loaders/GLTFLoader.js", "node_modules/three/examples/jsm/loaders/GLTFLoader.js", kJavaScript},
    {"/vendor/three/utils/BufferGeometryUtils.js", "node_modules/three/examples/jsm/utils/BufferGeometryUtils.js",
     kJavaScript},
    {"/vendor/three/utils/SkeletonUtils.js", "node_modules/three/examples/jsm/utils/SkeletonUtils.js", kJavaScript},
}};

}  // namespace

StaticFiles::StaticFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::optional<StaticFile> StaticFiles::find(std::string_view urlPath) const {
  for (const Entry& entry : kEntries) {
    // Paths match exactly, so "/" finds index.html but "/index.html" finds nothing. The file's
    // existence is not tested here.
    if (entry.url == urlPath) return StaticFile{folder_ / entry.file, std::string(entry.contentType)};
  }
  return std::nullopt;
}

void StaticFiles::check() const {
  for (const Entry& entry : kEntries) {
    const std::filesystem::path path = folder_ / entry.file;
    if (!std::filesystem::is_regular_file(path)) {
      // Files under node_modules come from npm, so only their message adds the command that
      // installs them.
      const bool fromNpm = entry.file.starts_with("node_modules/");
      throw modeler::ModelerError(path.string() + ": missing" +
                                  (fromNpm ? " (run `npm ci` in " + folder_.string() + ")" : std::string()));
    }
  }
}

std::filesystem::path studioPageFolder() {
  std::error_code error;
  // The error_code form keeps a failure from surfacing as a filesystem_error. The link is Linux's
  // path to the running program.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw modeler::ModelerError("the studio's page cannot be found: /proc/self/exe: " + error.message());
  // Going up twice drops the program's name and its folder: /opt/x/bin/tool gives
  // /opt/x/share/grovecraft/studio.
  return program.parent_path().parent_path() / "share" / "grovecraft" / "studio";
}

}  // namespace gc::cli
