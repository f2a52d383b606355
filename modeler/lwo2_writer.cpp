#include "modeler/lwo2_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "modeler/atomic_file.h"
#include "modeler/bark_uv.h"
#include "modeler/leaf_mesh.h"
#include "modeler/modeler_error.h"
#include "modeler/surface_colours.h"

namespace gc::modeler {

namespace {

constexpr std::uint32_t kLargestIndex = 0xFFFFFF;   // what a 4-byte index can hold
constexpr std::uint32_t kShortIndexLimit = 0xFF00;  // indices below take 2 bytes
constexpr std::size_t kMostPolygonPoints = 1023;    // the 10 bits of a polygon's count
constexpr const char* kDefaultSurface = "Default";

// Big-endian output of the format's atomic types, straight into the output.
class ByteWriter {
 public:
  explicit ByteWriter(OutputBuffer& out) : out_(out) {}

  void u1(std::uint8_t v) { out_.put(static_cast<char>(v)); }
  void u2(std::uint16_t v) {
    const char bytes[2] = {static_cast<char>(v >> 8), static_cast<char>(v)};
    out_.put(std::string_view(bytes, 2));
  }
  void u4(std::uint32_t v) {
    const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    out_.put(std::string_view(bytes, 4));
  }
  void id4(std::uint32_t code) { u4(code); }
  void f4(float v) { u4(std::bit_cast<std::uint32_t>(v)); }
  void vec12(const std::array<float, 3>& v) {
    for (float c : v) f4(c);
  }
  // S0: the characters, a null, and one more null when that makes it odd.
  void s0(const std::string& s) {
    out_.put(s);
    u1(0);
    if (s.size() % 2 == 0) u1(0);
  }
  // VX: the variable-length index.
  void vx(std::uint32_t index) {
    if (index < kShortIndexLimit) {
      u2(static_cast<std::uint16_t>(index));
    } else {
      u4(0xFF000000u | index);
    }
  }

  // Starts a chunk with a 4-byte (IFF chunk) or 2-byte (sub-chunk) length,
  // to be closed by end().
  std::size_t begin(std::uint32_t code, bool shortLength = false) {
    id4(code);
    const std::size_t at = out_.position();
    if (shortLength) {
      u2(0);
    } else {
      u4(0);
    }
    return at;
  }
  // Fills in the length of the chunk begun at `at` and pads odd data with a
  // null that the length does not count.
  void end(std::size_t at, bool shortLength = false) {
    const std::size_t start = at + (shortLength ? 2 : 4);
    const std::size_t length = out_.position() - start;
    if (shortLength) {
      if (length > std::numeric_limits<std::uint16_t>::max()) throw ModelerError("a surface is too large for LWO2");
      patch(at, 2, length);
    } else {
      if (length > std::numeric_limits<std::uint32_t>::max()) throw ModelerError("the object is too large for LWO2");
      patch(at, 4, length);
    }
    if (length % 2 != 0) u1(0);
  }

 private:
  void patch(std::size_t at, int width, std::size_t value) {
    char bytes[4];
    for (int k = 0; k < width; ++k) {
      bytes[k] = static_cast<char>((value >> (8 * (width - 1 - k))) & 0xFF);
    }
    out_.patch(at, std::string_view(bytes, static_cast<std::size_t>(width)));
  }

  OutputBuffer& out_;
};

constexpr std::uint32_t code(const char (&id)[5]) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(id[0])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(id[1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(id[2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(id[3]));
}

// The tag strings of the file: surfaces first, so that a surface's tag index
// is its place among the surfaces, then every other tag value.
struct TagTable {
  std::vector<std::string> names;
  std::vector<std::string> surfaces;

  void add(const std::string& name) {
    if (std::find(names.begin(), names.end(), name) != names.end()) return;
    if (names.size() > std::numeric_limits<std::uint16_t>::max()) throw ModelerError("too many tags for LWO2");
    names.push_back(name);
  }

  // The index of a name that add has seen.
  std::uint16_t index(const std::string& name) const {
    return static_cast<std::uint16_t>(std::find(names.begin(), names.end(), name) - names.begin());
  }
};

const std::string& surfaceOf(const ForegroundLayer& layer, std::size_t polygon) {
  static const std::string fallback = kDefaultSurface;
  const std::string* surface = layer.surfaceOf(polygon);
  return surface ? *surface : fallback;
}

TagTable collectTags(const ForegroundLayer& layer) {
  TagTable table;
  // The layer's surfaces are few: look each up once.
  NameId last = kNoName - 1;
  for (std::size_t p = 0; p < layer.polygons().size(); ++p) {
    const NameId id = layer.polygons()[p].surface;
    if (id == last) continue;
    last = id;
    const std::string& surface = surfaceOf(layer, p);
    if (std::find(table.surfaces.begin(), table.surfaces.end(), surface) == table.surfaces.end()) {
      table.surfaces.push_back(surface);
      table.add(surface);
    }
  }
  for (const PolygonTag& tag : layer.tags()) table.add(layer.name(tag.value));
  return table;
}

void checkIndex(std::size_t index, std::size_t count, const char* what) {
  if (index >= count) {
    throw ModelerError(std::string("a vertex map or polygon names ") + what + " " + std::to_string(index) +
                       ", which does not exist");
  }
}

// The format's frame is left-handed, the layer's right-handed (as OBJ and
// glTF are): z is mirrored on the way out, so that readers which honour the
// format show the object where the other formats put it.
// (0 − z rather than −z: a zero stays +0.)
float fileZ(double z) { return 0.0f - static_cast<float>(z); }

// Maps whose values are directions or positions in the object's frame: their
// z is mirrored with the points'.
bool holdsVectors(const VertexMap& map) { return map.type == GC_VMAP_GCVT && map.dimension == 3; }

// The values of an entry as the map's dimension asks: extra values dropped,
// missing ones 0; a vector's z mirrored.
void writeValues(ByteWriter& out, const VertexMap& map, std::span<const float> values) {
  for (int k = 0; k < map.dimension; ++k) {
    const float value = static_cast<std::size_t>(k) < values.size() ? values[static_cast<std::size_t>(k)] : 0.0f;
    out.f4(k == 2 && holdsVectors(map) ? fileZ(value) : value);
  }
}

void writeLayerHeader(ByteWriter& out) {
  const std::size_t at = out.begin(code("LAYR"));
  out.u2(0);  // layer number
  out.u2(0);  // flags
  out.vec12({0.0f, 0.0f, 0.0f});
  out.s0("");
  out.end(at);
}

void writePoints(ByteWriter& out, const ForegroundLayer& layer) {
  std::array<float, 3> low{0.0f, 0.0f, 0.0f};
  std::array<float, 3> high{0.0f, 0.0f, 0.0f};
  std::size_t at = out.begin(code("PNTS"));
  const auto& points = layer.points();
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::array<float, 3> p{static_cast<float>(points[i][0]), static_cast<float>(points[i][1]),
                                 fileZ(points[i][2])};
    for (std::size_t k = 0; k < 3; ++k) {
      low[k] = i == 0 ? p[k] : std::min(low[k], p[k]);
      high[k] = i == 0 ? p[k] : std::max(high[k], p[k]);
    }
    out.vec12(p);
  }
  out.end(at);
  at = out.begin(code("BBOX"));
  out.vec12(low);
  out.vec12(high);
  out.end(at);
}

void writePointMaps(ByteWriter& out, const ForegroundLayer& layer) {
  for (const VertexMap& map : layer.maps()) {
    const std::size_t at = out.begin(code("VMAP"));
    out.id4(map.type);
    out.u2(static_cast<std::uint16_t>(map.dimension));
    out.s0(map.name);
    map.forEachPoint([&](std::size_t point, std::span<const float> values) {
      checkIndex(point, layer.points().size(), "point");
      out.vx(static_cast<std::uint32_t>(point));
      writeValues(out, map, values);
    });
    out.end(at);
  }
}

// One run of polygons of one type, [first, last): POLS, its tags and its
// per-polygon map values.
void writePolygonRun(ByteWriter& out, const ForegroundLayer& layer, const TagTable& tags, std::size_t first,
                     std::size_t last) {
  std::size_t at = out.begin(code("POLS"));
  out.id4(layer.polygons()[first].type);
  for (std::size_t i = first; i < last; ++i) {
    const std::span<const std::uint32_t> points = layer.pointsOf(i);
    if (points.size() > kMostPolygonPoints) {
      throw ModelerError("polygon " + std::to_string(i) + " has " + std::to_string(points.size()) +
                         " points; LWO2 stores at most 1023");
    }
    out.u2(static_cast<std::uint16_t>(points.size()));
    // Mirroring turns the faces inside out: the points of a face go in the
    // opposite order, which is again clockwise seen from the front, as the
    // format has it (and what a reader that reverses them back, as assimp
    // does, sees as the layer's polygon). Links and single points keep their
    // order.
    for (std::size_t k = 0; k < points.size(); ++k) {
      const std::uint32_t point = points.size() < 3 ? points[k] : points[points.size() - 1 - k];
      checkIndex(point, layer.points().size(), "point");
      out.vx(point);
    }
  }
  out.end(at);

  at = out.begin(code("PTAG"));
  out.id4(code("SURF"));
  for (std::size_t i = first; i < last; ++i) {
    out.vx(static_cast<std::uint32_t>(i - first));
    out.u2(tags.index(surfaceOf(layer, i)));
  }
  out.end(at);

  // The run's tags: one (polygon, type) ordered stretch of the layer's tags.
  const auto byPolygon = [](const PolygonTag& tag, std::size_t polygon) { return tag.polygon < polygon; };
  const auto tagsBegin = std::lower_bound(layer.tags().begin(), layer.tags().end(), first, byPolygon);
  const auto tagsEnd = std::lower_bound(tagsBegin, layer.tags().end(), last, byPolygon);
  std::set<GCTypeCode> tagTypes;
  for (auto tag = tagsBegin; tag != tagsEnd; ++tag) tagTypes.insert(tag->type);
  for (GCTypeCode type : tagTypes) {
    at = out.begin(code("PTAG"));
    out.id4(type);
    for (auto tag = tagsBegin; tag != tagsEnd; ++tag) {
      if (tag->type != type) continue;
      out.vx(static_cast<std::uint32_t>(tag->polygon - first));
      out.u2(tags.index(layer.name(tag->value)));
    }
    out.end(at);
  }

  const auto cornerByPolygon = [](const CornerValue& corner, std::size_t polygon) { return corner.polygon < polygon; };
  for (const VertexMap& map : layer.maps()) {
    const auto begin = std::lower_bound(map.corners().begin(), map.corners().end(), first, cornerByPolygon);
    const auto end = std::lower_bound(begin, map.corners().end(), last, cornerByPolygon);
    if (begin == end) continue;
    at = out.begin(code("VMAD"));
    out.id4(map.type);
    out.u2(static_cast<std::uint16_t>(map.dimension));
    out.s0(map.name);
    for (auto entry = begin; entry != end; ++entry) {
      checkIndex(entry->point, layer.points().size(), "point");
      out.vx(entry->point);
      out.vx(entry->polygon - static_cast<std::uint32_t>(first));
      writeValues(out, map, map.values(*entry));
    }
    out.end(at);
  }
}

// The clip indices of the pictures (CLIP chunks), counted from 1.
constexpr std::uint32_t kLeafClip = 1;
constexpr std::uint32_t kBarkClip = 2;

// A still image clip naming a picture file.
void writeClip(ByteWriter& out, std::uint32_t index, const std::filesystem::path& picture) {
  const std::size_t at = out.begin(code("CLIP"));
  out.u4(index);
  const std::size_t still = out.begin(code("STIL"), true);
  out.s0(picture.generic_string());
  out.end(still, true);
  out.end(at);
}

// A sub-chunk of one U2 value.
void writeU2(ByteWriter& out, std::uint32_t id, std::uint16_t value) {
  const std::size_t at = out.begin(id, true);
  out.u2(value);
  out.end(at, true);
}

// A sub-chunk of a vector and no envelope.
void writeVector(ByteWriter& out, std::uint32_t id, const std::array<float, 3>& value) {
  const std::size_t at = out.begin(id, true);
  out.vec12(value);
  out.vx(0);
  out.end(at, true);
}

// What a surface's colour shows, and from which texture map.
struct SurfacePicture {
  std::uint32_t clip = 0;  // 0 for none
  const char* uvMap = nullptr;
  std::uint16_t wrap = 0;  // of the format's wrap modes
};

constexpr std::uint16_t kWrapRepeat = 1;
constexpr std::uint16_t kWrapEdge = 3;
constexpr std::uint16_t kProjectionUv = 5;

// An image map block on the colour channel: the clip through the UV map,
// unscaled, wrapped as the picture asks.
void writeImageBlock(ByteWriter& out, const SurfacePicture& picture) {
  const std::size_t block = out.begin(code("BLOK"), true);
  const std::size_t header = out.begin(code("IMAP"), true);
  out.s0("\x80");  // the ordinal of a surface's only block
  std::size_t at = out.begin(code("CHAN"), true);
  out.id4(code("COLR"));
  out.end(at, true);
  at = out.begin(code("OPAC"), true);
  out.u2(0);  // normal blending
  out.f4(1.0f);
  out.vx(0);
  out.end(at, true);
  writeU2(out, code("ENAB"), 1);
  out.end(header, true);

  const std::size_t mapping = out.begin(code("TMAP"), true);
  writeVector(out, code("CNTR"), {0.0f, 0.0f, 0.0f});
  writeVector(out, code("SIZE"), {1.0f, 1.0f, 1.0f});
  writeVector(out, code("ROTA"), {0.0f, 0.0f, 0.0f});
  writeU2(out, code("CSYS"), 0);  // object coordinates
  out.end(mapping, true);

  writeU2(out, code("PROJ"), kProjectionUv);
  writeU2(out, code("AXIS"), 2);
  at = out.begin(code("IMAG"), true);
  out.vx(picture.clip);
  out.end(at, true);
  at = out.begin(code("WRAP"), true);
  out.u2(picture.wrap);
  out.u2(picture.wrap);
  out.end(at, true);
  at = out.begin(code("VMAP"), true);
  out.s0(picture.uvMap);
  out.end(at, true);
  out.end(block, true);
}

// A surface: its name, no source, its base colour (surface_colours.h); with
// a picture, an image block showing it, and a leaf seen from both sides.
void writeSurface(ByteWriter& out, const std::string& name, const SurfacePicture& picture) {
  const std::size_t at = out.begin(code("SURF"));
  out.s0(name);
  out.s0("");
  const std::size_t colour = out.begin(code("COLR"), true);
  out.vec12(surfaceColour(name));
  out.vx(0);  // no envelope
  out.end(colour, true);
  if (picture.clip != 0) {
    if (picture.clip == kLeafClip) writeU2(out, code("SIDE"), 3);
    writeImageBlock(out, picture);
  }
  out.end(at);
}

bool hasMap(const ForegroundLayer& layer, const char* name) {
  return std::any_of(layer.maps().begin(), layer.maps().end(),
                     [&](const VertexMap& map) { return map.type == GC_VMAP_TXUV && map.name == name; });
}

// The surfaces (as surfaceOf names them) that have faces.
std::set<std::string> surfacesWithFaces(const ForegroundLayer& layer) {
  std::set<std::string> surfaces;
  for (std::size_t p = 0; p < layer.polygons().size(); ++p) {
    if (layer.polygons()[p].pointCount >= 3) surfaces.insert(surfaceOf(layer, p));
  }
  return surfaces;
}

}  // namespace

void writeLwo2(OutputBuffer& buffer, const ForegroundLayer& layer, const PictureFiles& pictures) {
  if (layer.points().size() > kLargestIndex) throw ModelerError("too many points for LWO2 (at most 16777215)");
  if (layer.polygons().size() > kLargestIndex) throw ModelerError("too many polygons for LWO2 (at most 16777215)");
  for (const VertexMap& map : layer.maps()) {
    for (const CornerValue& corner : map.corners()) checkIndex(corner.polygon, layer.polygons().size(), "polygon");
  }

  const TagTable tags = collectTags(layer);
  ByteWriter out(buffer);
  const std::size_t form = out.begin(code("FORM"));
  out.id4(code("LWO2"));

  std::size_t at = out.begin(code("TAGS"));
  for (const std::string& name : tags.names) out.s0(name);
  out.end(at);

  writeLayerHeader(out);
  writePoints(out, layer);
  writePointMaps(out, layer);
  const auto& polygons = layer.polygons();
  for (std::size_t first = 0; first < polygons.size();) {
    std::size_t last = first + 1;
    while (last < polygons.size() && polygons[last].type == polygons[first].type) ++last;
    writePolygonRun(out, layer, tags, first, last);
    first = last;
  }
  const bool leaves = !pictures.leaf.empty() && hasMap(layer, kLeafUvMap);
  const bool bark = !pictures.bark.empty() && hasMap(layer, kBarkUvMap);
  if (leaves) writeClip(out, kLeafClip, pictures.leaf);
  if (bark) writeClip(out, kBarkClip, pictures.bark);
  const std::set<std::string> withFaces = bark ? surfacesWithFaces(layer) : std::set<std::string>{};
  for (const std::string& surface : tags.surfaces) {
    SurfacePicture picture;
    if (surface == kLeafSurface) {
      if (leaves) picture = {kLeafClip, kLeafUvMap, kWrapEdge};
    } else if (withFaces.count(surface) != 0) {
      picture = {kBarkClip, kBarkUvMap, kWrapRepeat};
    }
    writeSurface(out, surface, picture);
  }
  out.end(form);
}

std::string lwo2Bytes(const ForegroundLayer& layer, const PictureFiles& pictures) {
  OutputBuffer out;
  writeLwo2(out, layer, pictures);
  return out.take();
}

void writeLwo2(const std::filesystem::path& path, const ForegroundLayer& layer) {
  AtomicFile file(path);
  OutputBuffer out(file);
  try {
    writeLwo2(out, layer);
  } catch (const FileError&) {
    throw;
  } catch (const ModelerError& e) {
    throw ModelerError(path.string() + ": " + e.what());
  }
  out.flush();
  file.commit();
}

}  // namespace gc::modeler
