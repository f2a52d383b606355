#include "modeler/obj_writer.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "grovecraft_version.h"

namespace gc::modeler {

namespace {

void appendPolygon(std::string& out, const ForegroundPolygon& polygon) {
  out += polygon.points.size() == 1 ? "p" : polygon.points.size() == 2 ? "l" : "f";
  for (int point : polygon.points) {
    out += ' ';
    out += std::to_string(point + 1);
  }
  out += '\n';
}

}  // namespace

std::string shortestText(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string objText(const ForegroundLayer& layer) {
  std::string out = "# Grovecraft " GROVECRAFT_VERSION "\n";
  for (const auto& p : layer.points) {
    out += "v " + shortestText(p[0]) + ' ' + shortestText(p[1]) + ' ' + shortestText(p[2]) + '\n';
  }
  for (const ForegroundPolygon& polygon : layer.polygons) {
    if (!polygon.surface) appendPolygon(out, polygon);
  }
  std::vector<std::string> surfaces;
  for (const ForegroundPolygon& polygon : layer.polygons) {
    if (polygon.surface && std::find(surfaces.begin(), surfaces.end(), *polygon.surface) == surfaces.end()) {
      surfaces.push_back(*polygon.surface);
    }
  }
  for (const std::string& surface : surfaces) {
    out += "g " + surface + "\nusemtl " + surface + '\n';
    for (const ForegroundPolygon& polygon : layer.polygons) {
      if (polygon.surface == surface) appendPolygon(out, polygon);
    }
  }
  return out;
}

}  // namespace gc::modeler
