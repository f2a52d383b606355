#include "modeler/obj_writer.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "grovecraft_version.h"

namespace gc::modeler {

namespace {

void putIndex(OutputBuffer& out, std::uint64_t value) {
  char text[24];
  out.put(std::string_view(text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text)));
}

void putReal(OutputBuffer& out, double value) {
  char text[32];
  out.put(std::string_view(text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text)));
}

void putPolygon(OutputBuffer& out, std::span<const std::uint32_t> points) {
  out.put(points.size() == 1 ? "p" : points.size() == 2 ? "l" : "f");
  for (std::uint32_t point : points) {
    out.put(' ');
    putIndex(out, std::uint64_t{point} + 1);
  }
  out.put('\n');
}

}  // namespace

std::string shortestText(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

void writeObj(OutputBuffer& out, const ForegroundLayer& layer) {
  out.put("# Grovecraft " GROVECRAFT_VERSION "\n");
  for (const auto& p : layer.points()) {
    out.put("v ");
    putReal(out, p[0]);
    out.put(' ');
    putReal(out, p[1]);
    out.put(' ');
    putReal(out, p[2]);
    out.put('\n');
  }
  const auto& polygons = layer.polygons();
  for (const PolygonRecord& polygon : polygons) {
    if (polygon.surface == kNoName) putPolygon(out, layer.pointsOf(polygon));
  }
  // One group per surface, in the order the surfaces first appear.
  std::vector<NameId> surfaces;
  for (const PolygonRecord& polygon : polygons) {
    if (polygon.surface != kNoName && std::find(surfaces.begin(), surfaces.end(), polygon.surface) == surfaces.end()) {
      surfaces.push_back(polygon.surface);
    }
  }
  for (const NameId surface : surfaces) {
    out.put("g ");
    out.put(layer.name(surface));
    out.put("\nusemtl ");
    out.put(layer.name(surface));
    out.put('\n');
    for (const PolygonRecord& polygon : polygons) {
      if (polygon.surface == surface) putPolygon(out, layer.pointsOf(polygon));
    }
  }
}

std::string objText(const ForegroundLayer& layer) {
  OutputBuffer out;
  writeObj(out, layer);
  return out.take();
}

}  // namespace gc::modeler
