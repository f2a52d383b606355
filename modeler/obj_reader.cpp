/*
 * Turns OBJ text into a background layer of points and polygons. Text arrives in chunks;
 * ObjStatements joins them into whole statements and hands each one to ObjParser, which adds to
 * the layer or throws with the source name and line number. Vertex indices are resolved as they
 * are read, so a vertex must come before the elements that use it. The layer is moved out at the
 * end, after which neither object can be used again.
 */
#include "modeler/obj_reader.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "modeler/modeler_error.h"
#include "modeler/printable_text.h"

namespace gc::modeler {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// 1 MiB per read, which bounds the raw text held at once whatever the file size.
constexpr std::size_t kReadChunk = std::size_t{1} << 20;

// Statements of the format that say nothing about a crown's polygons.
const std::set<std::string_view, std::less<>> kSkippedStatements = {
    "vt",    "vn",   "vp",   "cstype", "deg",    "bmat",     "step",     "curv",      "curv2",     "surf",
    "parm",  "trim", "hole", "scrv",   "sp",     "end",      "con",      "g",         "s",         "mg",
    "o",     "bevel", "c_interp", "d_interp", "lod", "usemtl", "mtllib", "shadow_obj", "trace_obj", "ctech",
    "stech", "maplib", "usemap"};

// Handles one complete statement at a time and keeps only the layer and the current line number
// between calls.
class ObjParser {
 public:
  explicit ObjParser(const std::string& sourceName) { layer_.source = sourceName; }

  void parseLine(std::string_view line, int lineNumber) {
    line_ = lineNumber;
    // Comments are cut after continued lines have been joined, so a "#" also hides the lines that
    // continue its own.
    if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view> words = split(line);
    if (words.empty()) return;
    const std::string_view statement = words[0];
    words.erase(words.begin());
    if (statement == "v") {
      vertex(words);
    } else if (statement == "f") {
      face(words);
    } else if (statement == "l") {
      lines(words);
    } else if (statement == "p") {
      points(words);
    } else if (!kSkippedStatements.contains(statement)) {
      fail("unknown statement '" + printableText(statement) + "'");
    }
  }

  BackgroundLayer take() { return std::move(layer_); }

 private:
  // The words are views into the statement's text and must not outlive it; parseLine uses them up
  // before it returns. Runs of blanks give no empty words.
  static std::vector<std::string_view> split(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\f' ||
                                 line[i] == '\v')) {
        ++i;
      }
      const std::size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\f' &&
             line[i] != '\v') {
        ++i;
      }
      if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
  }

  [[noreturn]] void fail(const std::string& problem) const {
    throw ModelerError(printableText(layer_.source) + ":" + std::to_string(line_) + ": " + problem);
  }

  // Stricter than a plain conversion: the whole word must be used up, so "1.5x" fails. The
  // format's leading "+" is removed first because std::from_chars does not take it.
  float coordinate(std::string_view word) const {
    std::string_view digits = word;
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    float value = 0.0f;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range) fail("number out of range '" + printableText(word) + "'");
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
      fail("bad number '" + printableText(word) + "'");
    }
    // std::from_chars also reads "inf" and "nan", which must not reach the geometry.
    if (!std::isfinite(value)) fail("coordinate is not a finite number '" + printableText(word) + "'");
    return value;
  }

  void vertex(const std::vector<std::string_view>& words) {
    // x y z, then an optional weight or colour that the crown does not use.
    if (words.size() < 3) fail("a vertex needs three coordinates");
    std::array<float, 3> p{};
    // Words after the third are ignored without being checked.
    for (int k = 0; k < 3; ++k) p[k] = coordinate(words[k]);
    layer_.points.push_back(p);
  }

  // The vertex of one corner ("7", "7/2", "7//3", "-1/4/2"), as a 0-based index.
  std::uint32_t corner(std::string_view word) const {
    // Only the part before the first "/" counts; texture and normal indices are neither used nor
    // checked.
    const std::string_view index = word.substr(0, word.find('/'));
    long long value = 0;
    const auto [end, error] = std::from_chars(index.data(), index.data() + index.size(), value);
    if (error != std::errc() || end != index.data() + index.size() || index.empty()) {
      fail("bad vertex index '" + printableText(word) + "'");
    }
    const auto count = static_cast<long long>(layer_.points.size());
    // Positive indices count from 1, negative ones back from the latest vertex. With 10 vertices
    // so far, 7 gives 6, -1 gives 9 and -10 gives 0, while -11 gives -1 and is refused below. Zero
    // means nothing in the format and is refused by name.
    const long long resolved = value < 0 ? count + value : value - 1;
    if (value == 0 || resolved < 0 || resolved >= count) {
      fail("vertex index " + printableText(index) + " is outside the " + std::to_string(count) + " vertices so far");
    }
    return static_cast<std::uint32_t>(resolved);
  }

  std::vector<std::uint32_t> corners(const std::vector<std::string_view>& words, const char* element) const {
    if (words.empty()) fail(std::string("a ") + element + " element needs at least one vertex");
    std::vector<std::uint32_t> indices;
    for (std::string_view word : words) indices.push_back(corner(word));
    return indices;
  }

  void face(const std::vector<std::string_view>& words) {
    layer_.polygons.push_back({GC_TYPE_FACE, corners(words, "face")});
  }

  void lines(const std::vector<std::string_view>& words) {
    const std::vector<std::uint32_t> indices = corners(words, "line");
    if (indices.size() < 2) fail("a line element needs at least two vertices");
    // A polyline becomes one two-point polygon per segment: "l 1 2 3" gives {0, 1} and {1, 2}.
    for (std::size_t i = 1; i < indices.size(); ++i) {
      layer_.polygons.push_back({GC_TYPE_FACE, {indices[i - 1], indices[i]}});
    }
  }

  void points(const std::vector<std::string_view>& words) {
    // Each point becomes a polygon of its own: "p 1 2" gives {0} and {1}.
    for (std::uint32_t index : corners(words, "point")) layer_.polygons.push_back({GC_TYPE_FACE, {index}});
  }

  BackgroundLayer layer_;
  int line_ = 0;
};

// Splits OBJ text, fed in chunks of any size, into statements for the
// parser: a line ends at "\n", "\r\n" or a lone "\r", a line ending in "\\"
// continues on the next, and a byte-order mark before the first line is
// skipped. A statement longer than kLongestStatement fails at once, so a
// file without line ends is never held whole.
class ObjStatements {
 public:
  explicit ObjStatements(const std::string& sourceName) : parser_(sourceName), source_(sourceName) {}

  void feed(std::string_view chunk) {
    std::size_t position = 0;
    // The "\r" that ended the last chunk has already ended its line. Taking this "\n" as another
    // line end would shift later line numbers and cut off a continued statement. An empty chunk
    // leaves the flag as it is.
    if (afterCarriageReturn_ && !chunk.empty() && chunk[0] == '\n') position = 1;
    if (!chunk.empty()) afterCarriageReturn_ = false;
    while (position < chunk.size()) {
      const std::size_t end = chunk.find_first_of("\r\n", position);
      const std::size_t stop = end == std::string_view::npos ? chunk.size() : end;
      // Counts the joined part as well, so many short continued lines meet the same limit as one
      // long line. The test comes before the append, so the excess is never stored. lineNumber_
      // counts finished lines, hence the + 1.
      if (line_.size() + logical_.size() + (stop - position) > kLongestStatement) {
        throw ModelerError(printableText(source_) + ":" + std::to_string(lineNumber_ + 1) +
                           ": a statement longer than " + std::to_string(kLongestStatement >> 20) +
                           " MiB (is this an OBJ file?)");
      }
      line_.append(chunk.substr(position, stop - position));
      // No line end yet: the partial line waits in line_ for the next chunk.
      if (end == std::string_view::npos) break;
      endLine();
      position = end + 1;
      if (chunk[end] == '\r') {
        if (position == chunk.size()) {
          afterCarriageReturn_ = true;
        } else if (chunk[position] == '\n') {
          ++position;
        }
      }
    }
  }

  // Handles a last line without a line end, then a statement whose last line ended in a backslash
  // with nothing after it.
  BackgroundLayer finish() {
    if (!line_.empty()) endLine();
    if (!logical_.empty()) parser_.parseLine(logical_, firstLine_);
    return parser_.take();
  }

 private:
  void endLine() {
    ++lineNumber_;
    std::string_view line = line_;
    if (lineNumber_ == 1 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
    // Errors name the line where a statement starts, so continued lines keep the first number.
    if (logical_.empty()) firstLine_ = lineNumber_;
    if (!line.empty() && line.back() == '\\') {
      logical_.append(line.substr(0, line.size() - 1));
      // The space keeps words apart: "f 1 2\" followed by "3" reads as "f 1 2 3". It also keeps
      // logical_ non-empty after a line of just a backslash, so firstLine_ stays put.
      logical_ += ' ';
    } else {
      logical_.append(line);
      parser_.parseLine(logical_, firstLine_);
      logical_.clear();
    }
    line_.clear();
  }

  ObjParser parser_;
  // A reference, so the caller's string must outlive this object.
  const std::string& source_;
  std::string line_;     // the physical line read so far
  std::string logical_;  // a statement, joined over continued lines
  int lineNumber_ = 0;
  int firstLine_ = 0;
  bool afterCarriageReturn_ = false;  // the last chunk ended in "\r": a "\n" next belongs to it
};

std::string tooLarge(const std::string& sourceName, std::uintmax_t maxSize) {
  return printableText(sourceName) + ": larger than the crown size limit of " + std::to_string(maxSize) +
         " bytes (give --max-crown-size)";
}

}  // namespace

BackgroundLayer parseObjCrown(std::string_view text, const std::string& sourceName) {
  ObjStatements statements(sourceName);
  statements.feed(text);
  return statements.finish();
}

// Counts the bytes itself, so the limit also holds for streams whose size is not known beforehand;
// exactly maxSize bytes are still accepted.
BackgroundLayer readObjCrown(std::istream& in, const std::string& sourceName, std::uintmax_t maxSize) {
  ObjStatements statements(sourceName);
  std::vector<char> chunk(kReadChunk);
  std::uintmax_t total = 0;
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // The last read usually comes up short and sets the fail state, yet its bytes count; gcount
    // tells how many there are, possibly none.
    const auto got = static_cast<std::size_t>(in.gcount());
    total += got;
    if (total > maxSize) throw ModelerError(tooLarge(sourceName, maxSize));
    statements.feed(std::string_view(chunk.data(), got));
  }
  // Reaching the end is normal, a bad stream is not. Testing before finish() keeps a half-read
  // crown from being returned as whole.
  if (in.bad()) throw ModelerError(printableText(sourceName) + ": cannot be read");
  return statements.finish();
}

BackgroundLayer readObjCrown(const std::filesystem::path& path, std::uintmax_t maxSize) {
  // Binary mode hands over the bytes unchanged, so line ends are left to ObjStatements.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ModelerError(printableText(path.string()) + ": cannot be opened");
  std::error_code error;
  // Refuses an oversized file before reading it. If the size cannot be found, the error is passed
  // over and the count during reading applies the limit.
  if (const std::uintmax_t size = std::filesystem::file_size(path, error); !error && size > maxSize) {
    throw ModelerError(tooLarge(path.string(), maxSize));
  }
  return readObjCrown(in, path.string(), maxSize);
}

}  // namespace gc::modeler
