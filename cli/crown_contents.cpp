/*
 * Decides whether a crown has a face a tree can be grown over and, if it has none, sorts its
 * polygons into kinds to word a note on what was there instead.
 */
#include "cli/crown_contents.h"

#include <algorithm>
#include <vector>

#include "modeler/printable_text.h"

namespace gc::cli {

namespace {

bool usable(const modeler::BackgroundPolygon& polygon) {
  return polygon.type == GC_TYPE_FACE && polygon.points.size() >= 3;
}

std::string counted(std::size_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

}  // namespace

bool hasUsableFace(const modeler::BackgroundLayer& crown) {
  return std::any_of(crown.polygons.begin(), crown.polygons.end(), usable);
}

std::optional<std::string> unusableCrownNote(const modeler::BackgroundLayer& crown) {
  if (hasUsableFace(crown)) return std::nullopt;
  std::size_t lines = 0;
  std::size_t singles = 0;
  std::size_t others = 0;
  for (const modeler::BackgroundPolygon& polygon : crown.polygons) {
    // The type is tested first, so a polygon of another type lands in others however many points
    // it has.
    if (polygon.type != GC_TYPE_FACE) {
      ++others;
    } else if (polygon.points.size() == 2) {
      ++lines;
    } else {
      // Faces of three or more points were ruled out by the return above and those of two are
      // counted as lines, so fewer than two points remain.
      ++singles;
    }
  }
  std::vector<std::string> held;
  if (lines) held.push_back(counted(lines, "line", "lines"));
  if (singles) held.push_back(counted(singles, "single point", "single points"));
  if (others) held.push_back(counted(others, "polygon that is not a face", "polygons that are not faces"));
  // No polygons at all: the note tells a file with only points, as in "12 points and no polygons",
  // from an empty one.
  if (held.empty()) {
    held.push_back(crown.points.empty() ? "nothing: no points, no polygons"
                                        : counted(crown.points.size(), "point", "points") + " and no polygons");
  }
  std::string list;
  for (std::size_t i = 0; i < held.size(); ++i) list += (i ? ", " : "") + held[i];
  return modeler::printableText(crown.source) + ": no faces of three or more points (" + list + ")";
}

}  // namespace gc::cli
