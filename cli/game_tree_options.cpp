/*
 * Binds the two game-tree flags to the grow command's options, where the level count must lie in 1
 * to 8 when given.
 */
#include "cli/game_tree_options.h"

namespace gc::cli {

void addGameTreeOptions(CLI::App& grow, GrowOptions& options) {
  grow.add_flag("--wind", options.wind,
                "Into .glb: wind data on every point (_WIND: level, phase, flexibility, flutter; _PIVOT)");
  grow.add_option("--lod", options.lod,
                  "Into .glb: this many levels of detail, in one file, or one file each with {lod} in -o")
      ->check(CLI::Range(1, 8));
}

}  // namespace gc::cli
