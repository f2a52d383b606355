#include "modeler/obj_reader.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

#include "modeler/modeler_error.h"

namespace gc::modeler {

namespace {

// Statements of the format that say nothing about a crown's polygons.
const std::set<std::string_view, std::less<>> kSkippedStatements = {
    "vt",    "vn",   "vp",   "cstype", "deg",    "bmat",     "step",     "curv",      "curv2",     "surf",
    "parm",  "trim", "hole", "scrv",   "sp",     "end",      "con",      "g",         "s",         "mg",
    "o",     "bevel", "c_interp", "d_interp", "lod", "usemtl", "mtllib", "shadow_obj", "trace_obj", "ctech",
    "stech", "maplib", "usemap"};

class ObjParser {
 public:
  explicit ObjParser(const std::string& sourceName) { layer_.source = sourceName; }

  void parseLine(std::string_view line, int lineNumber) {
    line_ = lineNumber;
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
      fail("unknown statement '" + std::string(statement) + "'");
    }
  }

  BackgroundLayer take() { return std::move(layer_); }

 private:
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
    throw ModelerError(layer_.source + ":" + std::to_string(line_) + ": " + problem);
  }

  float coordinate(std::string_view word) const {
    std::string_view digits = word;
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    float value = 0.0f;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range) fail("number out of range '" + std::string(word) + "'");
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
      fail("bad number '" + std::string(word) + "'");
    }
    if (!std::isfinite(value)) fail("coordinate is not a finite number '" + std::string(word) + "'");
    return value;
  }

  void vertex(const std::vector<std::string_view>& words) {
    // x y z, then an optional weight or colour that the crown does not use.
    if (words.size() < 3) fail("a vertex needs three coordinates");
    std::array<float, 3> p{};
    for (int k = 0; k < 3; ++k) p[k] = coordinate(words[k]);
    layer_.points.push_back(p);
  }

  // The vertex of one corner ("7", "7/2", "7//3", "-1/4/2"), as a 0-based index.
  std::uint32_t corner(std::string_view word) const {
    const std::string_view index = word.substr(0, word.find('/'));
    long long value = 0;
    const auto [end, error] = std::from_chars(index.data(), index.data() + index.size(), value);
    if (error != std::errc() || end != index.data() + index.size() || index.empty()) {
      fail("bad vertex index '" + std::string(word) + "'");
    }
    const auto count = static_cast<long long>(layer_.points.size());
    const long long resolved = value < 0 ? count + value : value - 1;
    if (value == 0 || resolved < 0 || resolved >= count) {
      fail("vertex index " + std::string(index) + " is outside the " + std::to_string(count) + " vertices so far");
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
    for (std::size_t i = 1; i < indices.size(); ++i) {
      layer_.polygons.push_back({GC_TYPE_FACE, {indices[i - 1], indices[i]}});
    }
  }

  void points(const std::vector<std::string_view>& words) {
    for (std::uint32_t index : corners(words, "point")) layer_.polygons.push_back({GC_TYPE_FACE, {index}});
  }

  BackgroundLayer layer_;
  int line_ = 0;
};

}  // namespace

BackgroundLayer parseObjCrown(std::string_view text, const std::string& sourceName) {
  ObjParser parser(sourceName);
  std::string logical;  // a statement, joined over continued lines
  int firstLine = 0;
  int lineNumber = 0;
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t end = text.find('\n', position);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(position, end - position);
    position = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (logical.empty()) firstLine = lineNumber;
    if (!line.empty() && line.back() == '\\') {
      logical.append(line.substr(0, line.size() - 1));
      logical += ' ';
      continue;
    }
    logical.append(line);
    parser.parseLine(logical, firstLine);
    logical.clear();
  }
  if (!logical.empty()) parser.parseLine(logical, firstLine);
  return parser.take();
}

BackgroundLayer readObjCrown(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ModelerError(path.string() + ": cannot be opened");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw ModelerError(path.string() + ": cannot be read");
  return parseObjCrown(text.str(), path.string());
}

}  // namespace gc::modeler
