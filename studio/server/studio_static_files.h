#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace gc::cli {

// One file the studio serves: where it lies and how it is sent.
struct StaticFile {
  std::filesystem::path path;
  std::string contentType;
};

// The studio's static files: a fixed list of URL paths, each naming one file
// of the page's folder (the files of studio/, with three.js from its
// node_modules). Nothing outside the list is served, so no URL can reach
// another file, whatever dots or escapes it holds.
class StaticFiles {
 public:
  explicit StaticFiles(std::filesystem::path folder);

  // The file behind a URL path ("/", "/studio.js", ...), or none.
  std::optional<StaticFile> find(std::string_view urlPath) const;

  // Throws modeler::ModelerError naming the first listed file that is
  // missing (three.js comes from `npm ci` in the folder).
  void check() const;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

// The page's folder of the running program: share/grovecraft/studio beside
// the folder that holds the program (bin/ when installed; the build tree
// links it to the sources). Throws modeler::ModelerError when the program's
// own path cannot be read.
std::filesystem::path studioPageFolder();

}  // namespace gc::cli
