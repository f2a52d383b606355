/*
 * Turns a foreground layer into Wavefront OBJ text and the material library that goes with it,
 * both put through an OutputBuffer. The .obj is laid down as points, texture lines, normals and
 * then polygons, and the polygons refer to the earlier lines purely by their count. TextureIndices
 * carries the texture side of that: its constructor numbers the `vt` lines, write() puts them in
 * the same sequence and of() looks a corner's number up, so a change to one of the three must be
 * matched in the others. Both outputs take their materials from surfacesInOrder, which keeps their
 * order the same.
 */
#include "modeler/obj_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "grovecraft_version.h"
#include "modeler/bark_uv.h"
#include "modeler/leaf_mesh.h"
#include "modeler/point_normals.h"
#include "modeler/surface_colours.h"

namespace gc::modeler {

namespace {

constexpr const char* kBranchMap = "GC_branch";
constexpr const char* kDefaultMaterial = "Default";
// Marks a point the map has no value for; real `vt` numbers count up from 1.
constexpr std::uint32_t kNoTexture = 0xFFFFFFFFu;

template <typename Number>
void putNumber(OutputBuffer& out, Number value) {
  // The longest texts are 24 characters for a double (-1.7976931348623157e+308) and 20 for a
  // 64-bit index, so to_chars has room and its error code is not looked at.
  char text[32];
  out.put(std::string_view(text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text)));
}

void putIndex(OutputBuffer& out, std::uint64_t value) { putNumber(out, value); }

// The first texture map of that name, or null. TextureIndices keeps the pointer, so the layer must
// outlive it and stay unchanged meanwhile.
const VertexMap* textureMap(const ForegroundLayer& layer, std::string_view name) {
  for (const VertexMap& map : layer.maps()) {
    if (map.type == GC_VMAP_TXUV && map.name == name) return &map;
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
    // Remembering the last surface spares the search below for runs of polygons on one surface: 5,
    // 5, 7, 5 gives 5, 7, with the second 5 skipped here and the last one found by the search.
    if (polygon.surface == kNoName || polygon.surface == last) continue;
    last = polygon.surface;
    if (std::find(surfaces.begin(), surfaces.end(), polygon.surface) == surfaces.end()) {
      surfaces.push_back(polygon.surface);
    }
  }
  return surfaces;
}

// Finds just surfaces that some polygon uses; a name no polygon is on gives kNoName.
NameId surfaceNamed(const ForegroundLayer& layer, std::string_view name) {
  for (const NameId surface : surfacesInOrder(layer)) {
    if (layer.name(surface) == name) return surface;
  }
  return kNoName;
}

bool hasPolygonsWithoutSurface(const ForegroundLayer& layer) {
  return std::any_of(layer.polygons().begin(), layer.polygons().end(),
                     [](const PolygonRecord& polygon) { return polygon.surface == kNoName; });
}

// The `vt` lines of the texture maps the faces use and, for every corner,
// which of them it uses (1-based, as the faces count). OBJ has one texture
// value a corner: faces on "GC_leaf" take "GC_leaf_uv", the others
// "GC_bark_uv" on a dressed tree and "GC_branch" on a bare one. Each map
// gives a block of lines, its points' values (in point order) then its
// corner values; one `vt 0 0` follows for corners without either.
class TextureIndices {
 public:
  explicit TextureIndices(const ForegroundLayer& layer) {
    const VertexMap* leafMap = textureMap(layer, kLeafUvMap);
    const VertexMap* barkMap = textureMap(layer, kBarkUvMap);
    // A dressed tree carries either map.
    const VertexMap* tubeMap = leafMap != nullptr || barkMap != nullptr ? barkMap : textureMap(layer, kBranchMap);
    // One counter runs through both blocks. A tube map with 4 point values and 2 corner values
    // takes 1 to 6, a leaf map with 3 point values then takes 7 to 9, and the fallback line would
    // be 10.
    std::uint32_t next = 1;
    if (tubeMap != nullptr) tube_ = addBlock(layer, *tubeMap, next);
    if (leafMap != nullptr) {
      leaf_ = addBlock(layer, *leafMap, next);
      leafSurface_ = surfaceNamed(layer, kLeafSurface);
    }
    fallback_ = next;
    // Asks of() about the faces' corners until one needs the fallback line. The blocks,
    // leafSurface_ and fallback_ must be set by now, since of() reads them. Without a map the
    // faces carry no texture index, so the search is skipped.
    for (std::size_t p = 0; any() && p < layer.polygons().size() && !fallbackUsed_; ++p) {
      const std::span<const std::uint32_t> points = layer.pointsOf(p);
      if (points.size() < 3) continue;
      for (std::uint32_t point : points) {
        if (of(layer, static_cast<std::uint32_t>(p), point) == fallback_) fallbackUsed_ = true;
      }
    }
  }

  bool any() const { return !blocks_.empty(); }

  void write(OutputBuffer& out, const ForegroundLayer& layer) const {
    for (const Block& block : blocks_) {
      block.map->forEachPoint([&](std::size_t point, std::span<const float> values) {
        // The same bound as in addBlock: a value beyond the layer's points got no number there,
        // and a line for it here would shift the numbers after it.
        if (point < layer.points().size()) putUv(out, values);
      });
      for (const CornerValue& corner : block.map->corners()) putUv(out, block.map->values(corner));
    }
    if (fallbackUsed_) out.put("vt 0 0\n");
  }

  // The polygon's own value of the point in its map, else the point's, else 0, 0.
  std::uint32_t of(const ForegroundLayer& layer, std::uint32_t polygon, std::uint32_t point) const {
    // Without the kNoName test, polygons without a surface would count as leaves whenever no leaf
    // surface was found.
    const bool onLeaf = leafSurface_ != kNoName && layer.polygons()[polygon].surface == leafSurface_;
    const std::size_t index = onLeaf ? leaf_ : tube_;
    // A tree with a leaf map but no bark map has no block for its tubes.
    if (index == kNoBlock) return fallback_;
    const Block& block = blocks_[index];
    const auto& corners = block.map->corners();
    for (std::uint32_t c = block.cornersOf[polygon]; c < block.cornersOf[polygon + 1]; ++c) {
      if (corners[c].point == point) return block.firstCorner + c;
    }
    if (point < block.pointTexture.size() && block.pointTexture[point] != kNoTexture) return block.pointTexture[point];
    return fallback_;
  }

 private:
  static constexpr std::size_t kNoBlock = static_cast<std::size_t>(-1);

  struct Block {
    // Not owned; points into the layer.
    const VertexMap* map;
    std::vector<std::uint32_t> pointTexture;
    std::uint32_t firstCorner;
    // The map's corner values of polygon p are [cornersOf[p], cornersOf[p + 1]):
    // they are sorted by polygon, so one pass finds each polygon's.
    std::vector<std::uint32_t> cornersOf;
  };

  // Numbers one map's lines from next on, point values first and corner values after them, and
  // leaves next at the first free number. write() must put the lines in this order.
  std::size_t addBlock(const ForegroundLayer& layer, const VertexMap& map, std::uint32_t& next) {
    Block& block = blocks_.emplace_back(Block{&map, std::vector<std::uint32_t>(layer.points().size(), kNoTexture), 0, {}});
    map.forEachPoint([&](std::size_t point, std::span<const float>) {
      if (point < block.pointTexture.size()) block.pointTexture[point] = next++;
    });
    block.firstCorner = next;
    next += static_cast<std::uint32_t>(map.corners().size());
    const std::size_t polygons = layer.polygons().size();
    // One entry more than there are polygons, so that of() can read the end of the last polygon's
    // range.
    block.cornersOf.assign(polygons + 1, 0);
    std::uint32_t c = 0;
    // c moves only forward. Corners of polygons 0, 0 and 2 in a layer of three polygons give 0, 2,
    // 2, 3, so polygon 1 has the empty range [2, 2).
    for (std::size_t p = 0; p <= polygons; ++p) {
      while (c < map.corners().size() && map.corners()[c].polygon < p) ++c;
      block.cornersOf[p] = c;
    }
    // An index and not a pointer, because adding the second block can move the first.
    return blocks_.size() - 1;
  }

  // Missing components are written as 0, so a map with fewer than two values still gives a full
  // line.
  static void putUv(OutputBuffer& out, std::span<const float> values) {
    out.put("vt ");
    putNumber(out, values.size() > 0 ? values[0] : 0.0f);
    out.put(' ');
    putNumber(out, values.size() > 1 ? values[1] : 0.0f);
    out.put('\n');
  }

  std::vector<Block> blocks_;
  std::size_t tube_ = kNoBlock;
  std::size_t leaf_ = kNoBlock;
  NameId leafSurface_ = kNoName;
  std::uint32_t fallback_ = 0;
  bool fallbackUsed_ = false;
};

void putPolygon(OutputBuffer& out, const ForegroundLayer& layer, std::size_t polygon, const TextureIndices& textures) {
  const std::span<const std::uint32_t> points = layer.pointsOf(polygon);
  out.put(points.size() == 1 ? "p" : points.size() == 2 ? "l" : "f");
  for (std::uint32_t point : points) {
    out.put(' ');
    // OBJ counts from 1, so point 0 is written as 1. Widening before the addition keeps the
    // largest 32-bit index from wrapping to 0.
    putIndex(out, std::uint64_t{point} + 1);
    if (points.size() < 3) continue;
    // Both slashes are put even without a map: point 0 becomes `1//1`, or `1/7/1` when its texture
    // line is the seventh.
    out.put('/');
    if (textures.any()) putIndex(out, textures.of(layer, static_cast<std::uint32_t>(polygon), point));
    out.put('/');
    // Normals are written one per point in point order, so the point's number serves for its
    // normal too.
    putIndex(out, std::uint64_t{point} + 1);
  }
  out.put('\n');
}

// kNoName works here as well and asks about the polygons without a surface.
bool surfaceHasFaces(const ForegroundLayer& layer, NameId surface) {
  return std::any_of(layer.polygons().begin(), layer.polygons().end(), [&](const PolygonRecord& polygon) {
    return polygon.surface == surface && polygon.pointCount >= 3;
  });
}

void putColour(OutputBuffer& out, const char* key, const std::array<double, 3>& colour) {
  out.put(key);
  for (double c : colour) {
    out.put(' ');
    putNumber(out, c);
  }
  out.put('\n');
}

void putPictureLine(OutputBuffer& out, const char* key, const std::filesystem::path& picture) {
  out.put(key);
  out.put(' ');
  // generic_string gives forward slashes on every platform.
  out.put(picture.generic_string());
  out.put('\n');
}

// A material: the surface's colour, or on a dressed tree its picture, the
// leaf's with its alpha as the cut-out (map_d), the bark's tinted as the
// .glb tints it.
void putMaterial(OutputBuffer& out, const ForegroundLayer& layer, const std::string& name, NameId surface,
                 const PictureFiles& pictures) {
  // The default material is coloured under an empty name, not under "Default".
  const std::string_view surfaceName = surface == kNoName ? std::string_view() : std::string_view(layer.name(surface));
  const bool leaf = !pictures.leaf.empty() && surfaceName == kLeafSurface;
  // A material used just by points and lines keeps its plain colour, as those carry no texture
  // index.
  const bool bark = !leaf && !pictures.bark.empty() && textureMap(layer, kBarkUvMap) != nullptr &&
                    surfaceHasFaces(layer, surface);
  out.put("newmtl ");
  out.put(name);
  out.put('\n');
  // Kd multiplies the picture, so 1 1 1 shows the leaf's colours unchanged.
  putColour(out, "Kd",
            leaf   ? std::array<double, 3>{1.0, 1.0, 1.0}
            : bark ? barkPictureTint(surfaceName)
                   : linearSurfaceColour(surfaceName));
  out.put("Ks 0 0 0\nillum 1\n");
  if (leaf) {
    putPictureLine(out, "map_Kd", pictures.leaf);
    putPictureLine(out, "map_d", pictures.leaf);
  } else if (bark) {
    putPictureLine(out, "map_Kd", pictures.bark);
  }
}

}  // namespace

std::string shortestText(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating 0, so the end it returns sets the length.
  return std::string(buffer, result.ptr);
}

namespace {

// A statement of three numbers: "v x y z", "vn x y z".
template <class Number>
void putTriple(OutputBuffer& out, std::string_view statement, const std::array<Number, 3>& values) {
  out.put(statement);
  putNumber(out, values[0]);
  out.put(' ');
  putNumber(out, values[1]);
  out.put(' ');
  putNumber(out, values[2]);
  out.put('\n');
}

}  // namespace

void writeObj(OutputBuffer& out, const ForegroundLayer& layer, std::string_view materialLibrary) {
  out.put("# Grovecraft " GROVECRAFT_VERSION "\n");
  if (!materialLibrary.empty()) {
    out.put("mtllib ");
    out.put(materialLibrary);
    out.put('\n');
  }
  for (const auto& p : layer.points()) putTriple(out, "v ", p);
  // The same object writes the lines and gives the polygons their numbers, which is what keeps the
  // two in step.
  const TextureIndices textures(layer);
  textures.write(out, layer);
  if (hasFaces(layer)) {
    for (const auto& n : smoothPointNormals(layer)) putTriple(out, "vn ", n);
  }
  const auto& polygons = layer.polygons();
  if (!materialLibrary.empty() && hasPolygonsWithoutSurface(layer)) {
    out.put("usemtl ");
    out.put(kDefaultMaterial);
    out.put('\n');
  }
  // These come before the first `g`, which holds for all that follows it.
  for (std::size_t p = 0; p < polygons.size(); ++p) {
    if (polygons[p].surface == kNoName) putPolygon(out, layer, p, textures);
  }
  // Goes through all polygons once per surface, which gathers each group while keeping creation
  // order inside it.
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

void writeObjMaterials(OutputBuffer& out, const ForegroundLayer& layer, const PictureFiles& pictures) {
  out.put("# Grovecraft " GROVECRAFT_VERSION "\n");
  // The same condition under which writeObj names the default material when it is given a library.
  const bool withDefault = hasPolygonsWithoutSurface(layer);
  if (withDefault) putMaterial(out, layer, kDefaultMaterial, kNoName, pictures);
  for (const NameId surface : surfacesInOrder(layer)) {
    // A surface called "Default" shares the material of the polygons without one.
    if (withDefault && layer.name(surface) == kDefaultMaterial) continue;
    putMaterial(out, layer, layer.name(surface), surface, pictures);
  }
}

std::string objMaterialText(const ForegroundLayer& layer, const PictureFiles& pictures) {
  OutputBuffer out;
  writeObjMaterials(out, layer, pictures);
  return out.take();
}

std::filesystem::path objMaterialPath(const std::filesystem::path& obj) {
  std::filesystem::path library = obj;
  library.replace_extension(".mtl");
  // "tree.obj" gives "tree.mtl", but "tree.mtl" comes back unchanged and becomes "tree.mtl.mtl",
  // so the library does not land on the .obj itself.
  if (library == obj) library += ".mtl";
  return library;
}

}  // namespace gc::modeler
