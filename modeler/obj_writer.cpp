#include "modeler/obj_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "grovecraft_version.h"
#include "modeler/point_normals.h"
#include "modeler/surface_colours.h"

namespace gc::modeler {

namespace {

constexpr const char* kBranchMap = "GC_branch";
constexpr const char* kDefaultMaterial = "Default";
constexpr std::uint32_t kNoTexture = 0xFFFFFFFFu;

template <typename Number>
void putNumber(OutputBuffer& out, Number value) {
  char text[32];
  out.put(std::string_view(text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text)));
}

void putIndex(OutputBuffer& out, std::uint64_t value) { putNumber(out, value); }

const VertexMap* branchMap(const ForegroundLayer& layer) {
  for (const VertexMap& map : layer.maps()) {
    if (map.type == GC_VMAP_TXUV && map.name == kBranchMap) return &map;
  }
  return nullptr;
}

bool hasFaces(const ForegroundLayer& layer) {
  return std::any_of(layer.polygons().begin(), layer.polygons().end(),
                     [](const PolygonRecord& polygon) { return polygon.pointCount >= 3; });
}

// The surfaces in the order they first appear.
std::vector<NameId> surfacesInOrder(const ForegroundLayer& layer) {
  std::vector<NameId> surfaces;
  NameId last = kNoName;
  for (const PolygonRecord& polygon : layer.polygons()) {
    if (polygon.surface == kNoName || polygon.surface == last) continue;
    last = polygon.surface;
    if (std::find(surfaces.begin(), surfaces.end(), polygon.surface) == surfaces.end()) {
      surfaces.push_back(polygon.surface);
    }
  }
  return surfaces;
}

bool hasPolygonsWithoutSurface(const ForegroundLayer& layer) {
  return std::any_of(layer.polygons().begin(), layer.polygons().end(),
                     [](const PolygonRecord& polygon) { return polygon.surface == kNoName; });
}

// The `vt` lines of the texture map and, for every corner, which of them
// it uses (1-based, as the faces count).
class TextureIndices {
 public:
  TextureIndices(const ForegroundLayer& layer, const VertexMap* map) : map_(map) {
    if (map_ == nullptr) return;
    pointTexture_.assign(layer.points().size(), kNoTexture);
    std::uint32_t next = 1;
    map_->forEachPoint([&](std::size_t point, std::span<const float>) {
      if (point < pointTexture_.size()) pointTexture_[point] = next++;
    });
    firstCornerTexture_ = next;
    next += static_cast<std::uint32_t>(map_->corners().size());
    fallback_ = next;
    for (std::size_t p = 0; p < layer.polygons().size() && !fallbackUsed_; ++p) {
      const std::span<const std::uint32_t> points = layer.pointsOf(p);
      if (points.size() < 3) continue;
      for (std::uint32_t point : points) {
        if (of(static_cast<std::uint32_t>(p), point) == fallback_) fallbackUsed_ = true;
      }
    }
  }

  bool any() const { return map_ != nullptr; }

  void write(OutputBuffer& out, const ForegroundLayer& layer) const {
    if (map_ == nullptr) return;
    map_->forEachPoint([&](std::size_t point, std::span<const float> values) {
      if (point < layer.points().size()) putUv(out, values);
    });
    for (const CornerValue& corner : map_->corners()) putUv(out, map_->values(corner));
    if (fallbackUsed_) out.put("vt 0 0\n");
  }

  // The polygon's own value of the point, else the point's, else 0, 0.
  std::uint32_t of(std::uint32_t polygon, std::uint32_t point) const {
    if (const CornerValue* corner = map_->corner(polygon, point)) {
      return firstCornerTexture_ + static_cast<std::uint32_t>(corner - map_->corners().data());
    }
    if (point < pointTexture_.size() && pointTexture_[point] != kNoTexture) return pointTexture_[point];
    return fallback_;
  }

 private:
  static void putUv(OutputBuffer& out, std::span<const float> values) {
    out.put("vt ");
    putNumber(out, values.size() > 0 ? values[0] : 0.0f);
    out.put(' ');
    putNumber(out, values.size() > 1 ? values[1] : 0.0f);
    out.put('\n');
  }

  const VertexMap* map_;
  std::vector<std::uint32_t> pointTexture_;
  std::uint32_t firstCornerTexture_ = 0;
  std::uint32_t fallback_ = 0;
  bool fallbackUsed_ = false;
};

void putPolygon(OutputBuffer& out, const ForegroundLayer& layer, std::size_t polygon, const TextureIndices& textures) {
  const std::span<const std::uint32_t> points = layer.pointsOf(polygon);
  out.put(points.size() == 1 ? "p" : points.size() == 2 ? "l" : "f");
  for (std::uint32_t point : points) {
    out.put(' ');
    putIndex(out, std::uint64_t{point} + 1);
    if (points.size() < 3) continue;
    out.put('/');
    if (textures.any()) putIndex(out, textures.of(static_cast<std::uint32_t>(polygon), point));
    out.put('/');
    putIndex(out, std::uint64_t{point} + 1);
  }
  out.put('\n');
}

void putMaterial(OutputBuffer& out, const std::string& name, std::string_view surface) {
  const std::array<double, 3> colour = linearSurfaceColour(surface);
  out.put("newmtl ");
  out.put(name);
  out.put("\nKd");
  for (double c : colour) {
    out.put(' ');
    putNumber(out, c);
  }
  out.put("\nKs 0 0 0\nillum 1\n");
}

}  // namespace

std::string shortestText(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

void writeObj(OutputBuffer& out, const ForegroundLayer& layer, std::string_view materialLibrary) {
  out.put("# Grovecraft " GROVECRAFT_VERSION "\n");
  if (!materialLibrary.empty()) {
    out.put("mtllib ");
    out.put(materialLibrary);
    out.put('\n');
  }
  for (const auto& p : layer.points()) {
    out.put("v ");
    putNumber(out, p[0]);
    out.put(' ');
    putNumber(out, p[1]);
    out.put(' ');
    putNumber(out, p[2]);
    out.put('\n');
  }
  const TextureIndices textures(layer, branchMap(layer));
  textures.write(out, layer);
  if (hasFaces(layer)) {
    for (const auto& n : smoothPointNormals(layer)) {
      out.put("vn ");
      putNumber(out, n[0]);
      out.put(' ');
      putNumber(out, n[1]);
      out.put(' ');
      putNumber(out, n[2]);
      out.put('\n');
    }
  }
  const auto& polygons = layer.polygons();
  if (!materialLibrary.empty() && hasPolygonsWithoutSurface(layer)) {
    out.put("usemtl ");
    out.put(kDefaultMaterial);
    out.put('\n');
  }
  for (std::size_t p = 0; p < polygons.size(); ++p) {
    if (polygons[p].surface == kNoName) putPolygon(out, layer, p, textures);
  }
  for (const NameId surface : surfacesInOrder(layer)) {
    out.put("g ");
    out.put(layer.name(surface));
    out.put("\nusemtl ");
    out.put(layer.name(surface));
    out.put('\n');
    for (std::size_t p = 0; p < polygons.size(); ++p) {
      if (polygons[p].surface == surface) putPolygon(out, layer, p, textures);
    }
  }
}

std::string objText(const ForegroundLayer& layer, std::string_view materialLibrary) {
  OutputBuffer out;
  writeObj(out, layer, materialLibrary);
  return out.take();
}

void writeObjMaterials(OutputBuffer& out, const ForegroundLayer& layer) {
  out.put("# Grovecraft " GROVECRAFT_VERSION "\n");
  const bool withDefault = hasPolygonsWithoutSurface(layer);
  if (withDefault) putMaterial(out, kDefaultMaterial, "");
  for (const NameId surface : surfacesInOrder(layer)) {
    // A surface called "Default" shares the material of the polygons without one.
    if (withDefault && layer.name(surface) == kDefaultMaterial) continue;
    putMaterial(out, layer.name(surface), layer.name(surface));
  }
}

std::string objMaterialText(const ForegroundLayer& layer) {
  OutputBuffer out;
  writeObjMaterials(out, layer);
  return out.take();
}

std::filesystem::path objMaterialPath(const std::filesystem::path& obj) {
  std::filesystem::path library = obj;
  library.replace_extension(".mtl");
  if (library == obj) library += ".mtl";
  return library;
}

}  // namespace gc::modeler
