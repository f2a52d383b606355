/*
 * Feeds OBJ text to the crown reader as strings, streams and a path, and checks either the
 * resulting background layer or the message of the ModelerError thrown. Indices in the text count
 * from 1 or back from the latest vertex, while the layer's polygons count from 0. Messages start
 * with the source name and, for a bad statement, its line number, so many cases are really about
 * counting lines. The stream tests cover chunk boundaries, the longest statement and the size
 * limit.
 */
#include "modeler/obj_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "modeler/modeler_error.h"

namespace gc::modeler {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Returns just the point lists, checking on the way that each polygon is of the face type; that
// holds for line and point elements too.
std::vector<std::vector<std::uint32_t>> polygonPoints(const BackgroundLayer& layer) {
  std::vector<std::vector<std::uint32_t>> out;
  for (const auto& polygon : layer.polygons) {
    EXPECT_EQ(polygon.type, GC_TYPE_FACE);
    out.push_back(polygon.points);
  }
  return out;
}

TEST(ObjReaderTest, ReadsFacesLinesAndPointsInFileOrder) {
  const BackgroundLayer layer = parseObjCrown(
      "# crown\n"
      "v 0 0 0\n"
      "v 1 0 0  # trailing comment\n"
      "v 1 1 0 1.0\n"  // a weight is ignored
      "vt 0 1\nvn 0 0 1\n"
      "o crown\ng part\ns off\nusemtl bark\n"
      "f 1/1/1 2//1 3/1\n"
      "v 0 1 0\n"
      "f -4 -2 -1\n"  // relative: vertices 1, 3, 4
      "l 1 2 3\n"
      "p 4 2\n"
      "f 1 2 3 \\\n 4\n",
      "crown.obj");
  EXPECT_EQ(layer.source, "crown.obj");
  ASSERT_EQ(layer.points.size(), 4u);
  EXPECT_THAT(layer.points[2], ElementsAre(1.0f, 1.0f, 0.0f));
  // The relative face is resolved when four vertices are known: -4, -2, -1 become 0, 2, 3. A line
  // of three vertices gives two polygons of two points, "p 4 2" gives two of one point, and the
  // backslash joins the last two lines into a quad.
  EXPECT_THAT(polygonPoints(layer),
              ElementsAre(ElementsAre(0u, 1u, 2u), ElementsAre(0u, 2u, 3u), ElementsAre(0u, 1u), ElementsAre(1u, 2u),
                          ElementsAre(3u), ElementsAre(1u), ElementsAre(0u, 1u, 2u, 3u)));
}

TEST(ObjReaderTest, ConvertsEachNumberStraightToTheNearestFloat) {
  // Through double first, "5.6763358" would round twice; from_chars gives the nearest float.
  const BackgroundLayer layer = parseObjCrown("v 5.6763358 -0.1 +3e-2\nv 1e-3 0.3 16777217\n", "crown.obj");
  EXPECT_EQ(layer.points[0][0], 5.6763358f);
  EXPECT_EQ(layer.points[0][1], -0.1f);
  EXPECT_EQ(layer.points[0][2], 0.03f);
  EXPECT_EQ(layer.points[1][0], 0.001f);
  EXPECT_EQ(layer.points[1][1], 0.3f);
  // 16777217 is 2^24 + 1 and lies halfway between two floats; the tie goes to the even one,
  // 16777216.
  EXPECT_EQ(layer.points[1][2], 16777216.0f);
}

TEST(ObjReaderTest, EmptyTextIsAnEmptyLayer) {
  const BackgroundLayer layer = parseObjCrown("# nothing\n\n", "empty.obj");
  EXPECT_TRUE(layer.points.empty());
  EXPECT_TRUE(layer.polygons.empty());
}

TEST(ObjReaderTest, BadLinesAreNamedByFileAndLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"v 0 0 0\nv 1 x 0\n", "crown.obj:2: bad number 'x'"},
      {"v 0 0 nan\n", "crown.obj:1: coordinate is not a finite number 'nan'"},
      {"v inf 0 0\n", "crown.obj:1: coordinate is not a finite number 'inf'"},
      {"v 0 1e39 0\n", "crown.obj:1: number out of range '1e39'"},
      {"v 0 0\n", "crown.obj:1: a vertex needs three coordinates"},
      {"v 0 0 0\nf 1 2 1\n", "crown.obj:2: vertex index 2 is outside the 1 vertices so far"},
      {"v 0 0 0\nf 0 1 1\n", "crown.obj:2: vertex index 0 is outside"},
      {"v 0 0 0\nf -2 1 1\n", "crown.obj:2: vertex index -2 is outside"},
      {"v 0 0 0\nf 1 a 1\n", "crown.obj:2: bad vertex index 'a'"},
      {"v 0 0 0\n\n\nf\n", "crown.obj:4: a face element needs at least one vertex"},
      {"v 0 0 0\nl 1\n", "crown.obj:2: a line element needs at least two vertices"},
      {"v 0 0 0\nbogus 1 2\n", "crown.obj:2: unknown statement 'bogus'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parseObjCrown(c.text, "crown.obj");
      // Does not end the test, so the remaining cases still run.
      ADD_FAILURE() << "parsed";
    } catch (const ModelerError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
  }
}

TEST(ObjReaderTest, AcceptsEveryLineEndAndAByteOrderMark) {
  // Each text describes the same triangle. The "CR only" one also ends without a line end, so its
  // last statement must be taken at the end of the text, and its backslash must join lines across
  // a lone CR.
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"LF", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 \\\n3\n"},
      {"CR LF", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 \\\r\n3\r\n"},
      {"CR only", "v 0 0 0\rv 1 0 0\rv 0 1 0\rf 1 2 \\\r3"},
      {"byte-order mark", "\xEF\xBB\xBFv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"},
      {"byte-order mark, CR", "\xEF\xBB\xBFv 0 0 0\rv 1 0 0\rv 0 1 0\rf 1 2 3\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BackgroundLayer layer = parseObjCrown(c.text, "crown.obj");
    ASSERT_EQ(layer.points.size(), 3u);
    EXPECT_THAT(layer.points[1], ElementsAre(1.0f, 0.0f, 0.0f));
    EXPECT_THAT(polygonPoints(layer), ElementsAre(ElementsAre(0u, 1u, 2u)));
  }
  // Line numbers count CR-only lines too.
  EXPECT_THAT([] { parseObjCrown("v 0 0 0\rv 1 0 0\rbogus\r", "crown.obj"); },
              ::testing::ThrowsMessage<ModelerError>(HasSubstr("crown.obj:3: unknown statement 'bogus'")));
}

TEST(ObjReaderTest, ACarriageReturnAndItsLineFeedInDifferentChunksEndOneLine) {
  // The stream is read in chunks of a mebibyte; move the CR LF across that boundary.
  for (std::size_t shift = 0; shift < 4; ++shift) {
    SCOPED_TRACE(shift);
    std::string text = "v 0 0 0\r\n#";
    // After this the text is 2^20 - 2 + shift bytes long, and the CR comes next. With shift 0 the
    // LF is the last byte of the first chunk; with shift 1 the CR is last and the LF opens the
    // second chunk; from shift 2 on both lie in the second.
    text.append((std::size_t{1} << 20) - text.size() - 2 + shift, 'x');
    text += "\r\nv 1 0 0\r\nbogus\r\n";
    std::istringstream in(text);
    EXPECT_THAT([&] { readObjCrown(in, "crown.obj", kDefaultMaxCrownSize); },
                ::testing::ThrowsMessage<ModelerError>(HasSubstr("crown.obj:4: unknown statement")));
  }
}

// An endless stream of zero bytes that counts what it handed out.
class EndlessZeros : public std::streambuf {
 public:
  std::size_t given = 0;

 protected:
  // Hands out the same 64 KiB of zeros again and never reports the end. The returned 0 is the
  // first character, not an end-of-file mark.
  int_type underflow() override {
    setg(buffer_, buffer_, buffer_ + sizeof buffer_);
    given += sizeof buffer_;
    return 0;
  }

 private:
  char buffer_[1 << 16] = {};
};

TEST(ObjReaderTest, AFileWithoutLineEndsFailsAtItsFirstLineWithoutBeingHeldWhole) {
  EndlessZeros zeros;
  std::istream in(&zeros);
  // The size limit of 2^40 bytes is far above the statement limit, so it is the latter that stops
  // the reading.
  EXPECT_THAT([&] { readObjCrown(in, "zeros.obj", std::uintmax_t{1} << 40); },
              ::testing::ThrowsMessage<ModelerError>(HasSubstr("zeros.obj:1: a statement longer than 64 MiB")));
  // Allows 2 MiB beyond the longest statement for reading ahead in whole chunks; a reader that
  // went on much further would fail here.
  EXPECT_LE(zeros.given, kLongestStatement + (std::size_t{2} << 20));
}

TEST(ObjReaderTest, AFileOverTheSizeLimitFailsNamingIt) {
  const std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  std::istringstream in(text);
  // The limit is inclusive: one byte less than the text's size fails, and exactly its size passes
  // below. The second read needs a fresh stream because the first has been consumed.
  EXPECT_THAT([&] { readObjCrown(in, "crown.obj", text.size() - 1); },
              ::testing::ThrowsMessage<ModelerError>(HasSubstr("crown.obj: larger than the crown size limit of")));
  std::istringstream whole(text);
  EXPECT_EQ(readObjCrown(whole, "crown.obj", text.size()).points.size(), 3u);
}

TEST(ObjReaderTest, MessagesEscapeControlCharactersFromTheFile) {
  // The escape and bell bytes must appear as visible text such as \x1b, both in the source name
  // and in the quoted statement, so that printing the message cannot control a terminal. Comparing
  // the whole string shows that no raw byte is left.
  EXPECT_THAT([] { parseObjCrown("\x1b]0;owned\x07 1 2\n", "crown\x1b[2J.obj"); },
              ::testing::ThrowsMessage<ModelerError>(::testing::StrEq(
                  "crown\\x1b[2J.obj:1: unknown statement '\\x1b]0;owned\\x07'")));
}

TEST(ObjReaderTest, AnUnreadableFileIsNamed) {
  // Uses the overload that opens the file itself; the path must appear in the message as no line
  // number exists yet.
  EXPECT_THAT([] { readObjCrown("/nonexistent/crown.obj"); },
              ::testing::ThrowsMessage<ModelerError>(HasSubstr("/nonexistent/crown.obj: cannot be opened")));
}

}  // namespace
}  // namespace gc::modeler
