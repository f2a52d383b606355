/*
 * Writes a ForegroundLayer as one line of JSON: points, then polygons, then vertex maps.
 * writeLayerDump puts the text piece by piece into an OutputBuffer instead of building a JSON
 * value first, so the helpers write brackets and separators themselves. Polygons share one
 * QuotedNames, which keeps the escaped text of names that recur; layerDumpText collects the same
 * output in a string.
 */
#include "modeler/layer_dump.h"

#include <charconv>
#include <cstdio>

#include "modeler/json_text.h"

namespace gc::modeler {

namespace {

void putInteger(OutputBuffer& out, std::uint64_t value) {
  // The largest 64-bit value has 20 digits, so 24 characters hold any.
  char text[24];
  out.put(std::string_view(text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text)));
}

void putString(OutputBuffer& out, const std::string& text) {
  // Invalid UTF-8 is replaced rather than making dump throw halfway through the output.
  out.put(nlohmann::ordered_json(text).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void putReal(OutputBuffer& out, double value) {
  char text[kLongestReal];
  out.put(std::string_view(text, realChars(value, text)));
}

void putValues(OutputBuffer& out, std::span<const float> values) {
  out.put('[');
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out.put(", ");
    // Widened first, so the digits are the shortest for the double: 0.1f is written
    // 0.10000000149011612.
    putReal(out, static_cast<double>(values[i]));
  }
  out.put(']');
}

// The JSON texts of the layer's names, each escaped once.
class QuotedNames {
 public:
  explicit QuotedNames(const ForegroundLayer& layer) : layer_(layer) {}
  // The reference holds until a call with a higher id resizes texts_, so use it before asking for
  // another name.
  const std::string& of(NameId id) {
    const auto at = static_cast<std::size_t>(id);
    if (at >= texts_.size()) texts_.resize(at + 1);
    // Empty means not made yet: even an empty name's JSON text is two quotes.
    if (texts_[at].empty()) {
      texts_[at] = nlohmann::ordered_json(layer_.name(id)).dump(-1, ' ', false,
                                                                nlohmann::ordered_json::error_handler_t::replace);
    }
    return texts_[at];
  }

 private:
  const ForegroundLayer& layer_;
  std::vector<std::string> texts_;
};

void putPolygon(OutputBuffer& out, const ForegroundLayer& layer, QuotedNames& names, std::uint32_t index) {
  const PolygonRecord& polygon = layer.polygons()[index];
  out.put("{\"type\": \"");
  if (polygon.type == GC_TYPE_FACE) {
    out.put("FACE");  // nearly every polygon: spared the text's making
  } else {
    out.put(typeCodeText(polygon.type));
  }
  out.put("\", \"surface\": ");
  if (polygon.surface != kNoName) {
    out.put(names.of(polygon.surface));
  } else {
    out.put("null");
  }
  out.put(", \"points\": [");
  bool first = true;
  for (std::uint32_t point : layer.pointsOf(polygon)) {
    if (!first) out.put(", ");
    first = false;
    putInteger(out, point);
  }
  out.put("], \"tags\": {");
  // Reused for the tags, whose list starts anew without a comma.
  first = true;
  for (const PolygonTag& tag : layer.tagsOf(index)) {
    if (!first) out.put(", ");
    first = false;
    putString(out, typeCodeText(tag.type));
    out.put(": ");
    out.put(names.of(tag.value));
  }
  out.put("}}");
}

void putMap(OutputBuffer& out, const VertexMap& map) {
  out.put("{\"type\": \"");
  out.put(typeCodeText(map.type));
  out.put("\", \"name\": ");
  putString(out, map.name);
  out.put(", \"dimension\": ");
  out.put(std::to_string(map.dimension));
  out.put(", \"points\": [");
  bool first = true;
  // Written as [point, [values]], while a corner below is [polygon, point, [values]].
  map.forEachPoint([&](std::size_t point, std::span<const float> values) {
    if (!first) out.put(", ");
    first = false;
    out.put('[');
    putInteger(out, point);
    out.put(", ");
    putValues(out, values);
    out.put(']');
  });
  out.put("], \"corners\": [");
  first = true;
  for (const CornerValue& corner : map.corners()) {
    if (!first) out.put(", ");
    first = false;
    out.put('[');
    putInteger(out, corner.polygon);
    out.put(", ");
    putInteger(out, corner.point);
    out.put(", ");
    putValues(out, map.values(corner));
    out.put(']');
  }
  out.put("]}");
}

}  // namespace

// Reads the code's four bytes from the highest down: 0x46414345 becomes FACE. One byte outside
// printable ASCII turns the whole code into hex, so 1 becomes 0x00000001.
std::string typeCodeText(GCTypeCode code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((code >> shift) & 0xFFu);
    // Where char is signed, bytes from 0x80 up are negative and meet the first test; where it is
    // unsigned, the second.
    if (c < 0x20 || c > 0x7E) {
      // Room for 0x, eight digits and the terminating null.
      char hex[11];
      std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
      return hex;
    }
    text += c;
  }
  return text;
}

void writeLayerDump(OutputBuffer& out, const ForegroundLayer& layer) {
  out.put("{\"points\": [");
  const auto& points = layer.points();
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i) out.put(", ");
    out.put('[');
    putReal(out, points[i][0]);
    out.put(", ");
    putReal(out, points[i][1]);
    out.put(", ");
    putReal(out, points[i][2]);
    out.put(']');
  }
  out.put("], \"polygons\": [");
  // Made once for the loop; one per polygon would escape the same names again.
  QuotedNames names(layer);
  for (std::uint32_t i = 0; i < layer.polygons().size(); ++i) {
    if (i) out.put(", ");
    putPolygon(out, layer, names, i);
  }
  out.put("], \"vmaps\": [");
  for (std::size_t i = 0; i < layer.maps().size(); ++i) {
    if (i) out.put(", ");
    putMap(out, layer.maps()[i]);
  }
  out.put("]}\n");
}

std::string layerDumpText(const ForegroundLayer& layer) {
  OutputBuffer out;
  writeLayerDump(out, layer);
  return out.take();
}

}  // namespace gc::modeler
