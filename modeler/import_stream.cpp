/*
 * Turns the outcome of an import into a byte string and back. The encode functions write a kind
 * byte followed by 32-bit words; decodeImport reads the same fields in the same order through a
 * StreamReader, whose view shrinks from the front with each read. A broken stream raises Malformed
 * inside the reader, which decodeImport catches and rethrows as a ModelerError naming the source.
 * A change to the layout must be made in encoder and decoder together.
 */
#include "modeler/import_stream.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "modeler/modeler_error.h"

namespace gc::modeler {

namespace {

constexpr char kLayer = 'L';
constexpr char kError = 'E';
constexpr char kOutOfMemory = 'M';

void appendWord(std::string& out, std::uint32_t word) {
  char bytes[sizeof word];
  std::memcpy(bytes, &word, sizeof word);
  out.append(bytes, sizeof word);
}

// Carries only a pointer, so what must be a string literal or otherwise outlive the throw; it
// never leaves decodeImport.
struct Malformed {
  const char* what;
};

// Reads the stream front to back; every count is checked against the bytes
// left before anything is reserved for it, so a lying count costs nothing.
class StreamReader {
 public:
  explicit StreamReader(std::string_view bytes) : rest_(bytes) {}

  char kind() {
    need(1, "no result");
    const char k = rest_.front();
    rest_.remove_prefix(1);
    return k;
  }

  std::uint32_t word() {
    need(sizeof(std::uint32_t), "cut short");
    std::uint32_t value = 0;
    std::memcpy(&value, rest_.data(), sizeof value);
    rest_.remove_prefix(sizeof value);
    return value;
  }

  float number() {
    const std::uint32_t bits = word();
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  // A count of items of itemBytes each that must all still follow.
  std::uint32_t count(std::size_t itemBytes) {
    const std::uint32_t n = word();
    // Dividing the bytes left avoids the overflow that n * itemBytes could have with a 32-bit
    // size_t. With 30 bytes left and 12-byte items the quotient is 2, so a count of 3 is refused.
    if (n > rest_.size() / itemBytes) throw Malformed{"a count larger than its data"};
    return n;
  }

  std::string_view text(std::size_t length) {
    need(length, "cut short");
    const std::string_view t = rest_.substr(0, length);
    rest_.remove_prefix(length);
    return t;
  }

  void end() const {
    if (!rest_.empty()) throw Malformed{"bytes after the end"};
  }

 private:
  void need(std::size_t n, const char* what) const {
    if (rest_.size() < n) throw Malformed{what};
  }

  std::string_view rest_;
};

BackgroundLayer decodeLayer(StreamReader& in, const std::string& source) {
  BackgroundLayer layer;
  layer.source = source;
  const std::uint32_t pointCount = in.count(3 * sizeof(std::uint32_t));
  layer.points.reserve(pointCount);
  for (std::uint32_t i = 0; i < pointCount; ++i) {
    const float x = in.number();
    const float y = in.number();
    const float z = in.number();
    layer.points.push_back({x, y, z});
  }
  // A polygon takes at least two words, its type and its corner count, so this bounds the
  // reservation; the corners are checked by their own count below.
  const std::uint32_t polygonCount = in.count(2 * sizeof(std::uint32_t));
  layer.polygons.reserve(polygonCount);
  for (std::uint32_t p = 0; p < polygonCount; ++p) {
    BackgroundPolygon polygon;
    polygon.type = static_cast<GCTypeCode>(in.word());
    const std::uint32_t corners = in.count(sizeof(std::uint32_t));
    polygon.points.reserve(corners);
    for (std::uint32_t k = 0; k < corners; ++k) {
      const std::uint32_t point = in.word();
      // Indices count from 0: with 4 points, 3 is the last one accepted.
      if (point >= pointCount) throw Malformed{"a polygon names a point the layer does not have"};
      polygon.points.push_back(point);
    }
    layer.polygons.push_back(std::move(polygon));
  }
  in.end();
  return layer;
}

}  // namespace

std::string encodeImportedLayer(const BackgroundLayer& layer) {
  std::string out(1, kLayer);
  appendWord(out, static_cast<std::uint32_t>(layer.points.size()));
  for (const auto& point : layer.points) {
    for (const float coordinate : point) {
      std::uint32_t bits = 0;
      // The bits are copied, not converted, so that -0.0 and fractions arrive exactly as they
      // were.
      std::memcpy(&bits, &coordinate, sizeof bits);
      appendWord(out, bits);
    }
  }
  appendWord(out, static_cast<std::uint32_t>(layer.polygons.size()));
  for (const BackgroundPolygon& polygon : layer.polygons) {
    appendWord(out, static_cast<std::uint32_t>(polygon.type));
    appendWord(out, static_cast<std::uint32_t>(polygon.points.size()));
    for (const std::uint32_t point : polygon.points) appendWord(out, point);
  }
  return out;
}

std::string encodeImportError(std::string_view message) {
  // Cut to the limit decodeImport enforces; a longer message would otherwise be refused there as
  // malformed and its text lost.
  message = message.substr(0, kMaxImportErrorLength);
  std::string out(1, kError);
  appendWord(out, static_cast<std::uint32_t>(message.size()));
  out.append(message);
  return out;
}

std::string encodeImportOutOfMemory() { return std::string(1, kOutOfMemory); }

BackgroundLayer decodeImport(std::string_view bytes, const std::string& source) {
  StreamReader in(bytes);
  std::string message;
  try {
    switch (in.kind()) {
      case kLayer:
        return decodeLayer(in, source);
      case kError: {
        const std::uint32_t length = in.word();
        if (length > kMaxImportErrorLength) throw Malformed{"an error message too long"};
        message = std::string(in.text(length));
        in.end();
        break;
      }
      case kOutOfMemory:
        in.end();
        // Passes the handler below, which takes only Malformed, and reaches the caller as it is.
        throw std::bad_alloc();
      default:
        throw Malformed{"an unknown kind of result"};
    }
  } catch (const Malformed& malformed) {
    throw ModelerError(source + ": could not be read: the importer's result is malformed (" + malformed.what + ")");
  }
  // Only the error kind gets here: the others have returned or thrown.
  throw ModelerError(message);
}

}  // namespace gc::modeler
