/*
 * Checks the byte stream that carries an import's outcome (a layer, an error text or an
 * out-of-memory mark) to decodeImport, which returns the layer or throws. Round trips come first,
 * then each cut of a valid stream, then streams built by hand from a kind letter and 32-bit words.
 * The name passed to decodeImport becomes the layer's source and the start of the malformed-stream
 * message.
 */
#include "modeler/import_stream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "modeler/modeler_error.h"

namespace gc::modeler {
namespace {

using ::testing::HasSubstr;

// Bits tell -0.0f from 0.0f, which == calls equal.
std::uint32_t bitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }

// Coordinates whose bits a careless conversion would change.
BackgroundLayer awkwardLayer() {
  BackgroundLayer layer;
  // -1e-38f is subnormal too, being smaller than the least normal float of about 1.18e-38, so
  // flushing subnormals would turn it into a zero.
  layer.points = {{-0.0f, std::numeric_limits<float>::denorm_min(), 0.1f},
                  {std::numeric_limits<float>::max(), -1e-38f, 3.0f},
                  {1.0f, 2.0f, 3.0f}};
  // The last polygon has no corners and must come back as an empty one, not vanish.
  layer.polygons = {{GC_TYPE_FACE, {2, 0, 1}}, {GC_TYPE_PTCH, {1, 2}}, {GC_TYPE_FACE, {}}};
  return layer;
}

TEST(ImportStreamTest, LayerComesBackBitForBit) {
  const BackgroundLayer sent = awkwardLayer();
  const BackgroundLayer received = decodeImport(encodeImportedLayer(sent), "crown.ply");
  EXPECT_EQ(received.source, "crown.ply");
  ASSERT_EQ(received.points.size(), sent.points.size());
  for (std::size_t i = 0; i < sent.points.size(); ++i) {
    for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(bitsOf(received.points[i][c]), bitsOf(sent.points[i][c]));
  }
  ASSERT_EQ(received.polygons.size(), sent.polygons.size());
  for (std::size_t p = 0; p < sent.polygons.size(); ++p) {
    EXPECT_EQ(received.polygons[p].type, sent.polygons[p].type);
    EXPECT_EQ(received.polygons[p].points, sent.polygons[p].points);
  }
}

TEST(ImportStreamTest, ErrorsComeBackAsTheChildsOwn) {
  // The whole text is matched, so decoding may add no prefix of its own.
  EXPECT_THAT([] { decodeImport(encodeImportError("crown.lwo: cannot be read as a mesh (bad)"), "crown.lwo"); },
              ::testing::ThrowsMessage<ModelerError>("crown.lwo: cannot be read as a mesh (bad)"));
  EXPECT_THROW(decodeImport(encodeImportOutOfMemory(), "crown.lwo"), std::bad_alloc);
}

std::string word(std::uint32_t value) {
  std::string bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

TEST(ImportStreamTest, EveryShortenedLayerIsRefused) {
  const std::string whole = encodeImportedLayer(awkwardLayer());
  // Length 0 is the empty stream, and the last cut drops a single byte.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    EXPECT_THAT([&] { decodeImport(std::string_view(whole).substr(0, length), "crown.ply"); },
                ::testing::ThrowsMessage<ModelerError>(
                    HasSubstr("crown.ply: could not be read: the importer's result is malformed")));
  }
}

TEST(ImportStreamTest, MalformedStreamsAreRefused) {
  const std::string layer = encodeImportedLayer(awkwardLayer());
  // 0x40000000 corners of 4 bytes make 2^32 bytes, which wraps to 0 in 32-bit arithmetic and would
  // slip past a size check done that way. The overlong error carries no text, so its length has to
  // meet the limit before it is compared with the bytes left.
  const struct {
    const char* name;
    std::string bytes;
    const char* detail;
  } cases[] = {
      {"unknown kind", "X", "an unknown kind of result"},
      {"absurd point count", "L" + word(0xFFFFFFFFu) + word(0), "a count larger than its data"},
      {"absurd polygon count", "L" + word(0) + word(0xFFFFFFFFu), "a count larger than its data"},
      {"absurd corner count", "L" + word(0) + word(1) + word(GC_TYPE_FACE) + word(0x40000000u),
       "a count larger than its data"},
      {"index past the points", "L" + word(0) + word(1) + word(GC_TYPE_FACE) + word(1) + word(0),
       "a polygon names a point the layer does not have"},
      {"bytes after a layer", layer + "x", "bytes after the end"},
      {"bytes after an error", encodeImportError("e") + "x", "bytes after the end"},
      {"error too long", "E" + word(static_cast<std::uint32_t>(kMaxImportErrorLength + 1)), "too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT([&] { decodeImport(c.bytes, "crown.ply"); },
                ::testing::ThrowsMessage<ModelerError>(HasSubstr(c.detail)));
  }
}

}  // namespace
}  // namespace gc::modeler
