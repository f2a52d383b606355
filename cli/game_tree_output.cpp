/*
 * Turns a grown tree into .glb output with wind data, levels of detail or both. The option check
 * throws on a combination the output cannot carry, so it belongs before the build. Writing then
 * derives the levels, moves everything back to the crown's frame, and fills one file or one per
 * level. The files are returned uncommitted, so the caller decides when they appear.
 */
#include "cli/game_tree_output.h"

#include <optional>
#include <string>

#include "modeler/game_tree.h"
#include "modeler/level_of_detail.h"
#include "modeler/modeler_error.h"

namespace gc::cli {

namespace {

std::string levelFileName(const std::string& pattern, std::size_t level) {
  std::string name = pattern;
  // Searching on from the replaced spot is enough, as digits cannot form a new placeholder:
  // "a{lod}_{lod}.glb" at level 2 becomes "a2_2.glb".
  for (std::size_t at = name.find(kLevelPlaceholder); at != std::string::npos; at = name.find(kLevelPlaceholder, at)) {
    name.replace(at, std::string(kLevelPlaceholder).size(), std::to_string(level));
  }
  return name;
}

std::unique_ptr<modeler::AtomicFile> writeFile(const std::string& name, std::span<const modeler::GlbLevel> levels,
                                               const modeler::GlbPictures& pictures) {
  auto file = std::make_unique<modeler::AtomicFile>(name);
  modeler::OutputBuffer out(*file);
  try {
    modeler::writeGlb(out, levels, pictures);
  } catch (const modeler::FileError&) {
    // Keeps its type, since the caller catches file errors apart from others; those get the file's
    // name put in front.
    throw;
  } catch (const modeler::ModelerError& e) {
    throw modeler::ModelerError(name + ": " + e.what());
  }
  // The buffer ends with this function, so what it still holds must reach the file first.
  out.flush();
  return file;
}

}  // namespace

bool wantsGameTree(const GrowOptions& options) { return options.wind || options.lod > 0; }

void checkGameTreeOptions(const GrowOptions& options, OutputFormat format) {
  const bool numbered = options.output.find(kLevelPlaceholder) != std::string::npos;
  // Comes before the early return, or a plain tree would be written with a literal {lod} in its
  // name.
  if (numbered && options.lod == 0) throw modeler::ModelerError(options.output + ": {lod} in a file name needs --lod");
  if (!wantsGameTree(options)) return;
  // With both options given, messages name --wind.
  const std::string option = options.wind ? "--wind" : "--lod";
  if (options.output == kStandardOutputName) {
    throw modeler::ModelerError(option + " writes files: name one with -o FILE.glb, not standard output");
  }
  if (format == OutputFormat::kGlb) return;
  if (format == OutputFormat::kNone) throw modeler::ModelerError(option + " needs a .glb tree (-o FILE.glb)");
  throw modeler::ModelerError(options.output + ": " + option + " writes only .glb trees");
}

std::vector<std::unique_ptr<modeler::AtomicFile>> writeGameTree(const GrowOptions& options,
                                                                modeler::ForegroundLayer& layer,
                                                                const CrownFrame& frame,
                                                                const modeler::OutputTrees& trees,
                                                                const modeler::LeafPlacement& placement,
                                                                const modeler::GlbPictures& pictures,
                                                                std::ostream& err) {
  modeler::GameTree tree(layer, trees, placement, options.lod, options.wind);
  // Only after the levels are built: the output trees and leaf placement stay in the tool's frame
  // and must match the layer.
  putTreeBack(layer, frame);
  putTreeBack(tree, frame);
  const std::span<const modeler::GlbLevel> levels = tree.levels();
  if (options.verbosity != Verbosity::kQuiet && options.lod > 0) {
    err << "grovecraft: " << options.output << ":";
    for (std::size_t k = 0; k < levels.size(); ++k) {
      err << (k ? "," : "") << " LOD" << k << " " << modeler::triangleCount(*levels[k].layer) << " triangles";
    }
    err << '\n';
    if (levels.size() > 1 && modeler::triangleCount(*levels[0].layer) == 0) {
      err << "grovecraft: --lod: the tree has no faces to reduce (a skeleton): its further levels are empty\n";
    }
  }
  std::vector<std::unique_ptr<modeler::AtomicFile>> files;
  if (options.output.find(kLevelPlaceholder) == std::string::npos) {
    files.push_back(writeFile(options.output, levels, pictures));
    return files;
  }
  // Three levels for "oak{lod}.glb" give oak0.glb to oak2.glb, each holding a span of one level.
  // If one throws, none has been committed.
  for (std::size_t k = 0; k < levels.size(); ++k) {
    files.push_back(writeFile(levelFileName(options.output, k), levels.subspan(k, 1), pictures));
  }
  return files;
}

}  // namespace gc::cli
