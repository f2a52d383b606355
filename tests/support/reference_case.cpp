/*
 * Turns test vectors on disk into ready inputs: a case's params.json sets fields of a ToolInstance
 * through the parameter registry, and an OBJ crown becomes the background of a FakeMesh.
 * loadReferenceCase joins the two steps, and referenceCaseNames finds the directories it can be
 * given. Input that fails a check throws std::runtime_error, with the file, and for OBJ data the
 * line, in the message.
 */
#include "support/reference_case.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <variant>

#include "host/plugin_interface.h"
#include "record/parameter_registry.h"

namespace gc::testing {

std::filesystem::path referenceVectorsDir() {
  return std::filesystem::path(GC_SOURCE_DIR) / "tests" / "data" / "vectors";
}

std::filesystem::path referenceCaseDir(const std::string& caseName) {
  return referenceVectorsDir() / caseName;
}

nlohmann::json readJsonFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path.string() + ": cannot be opened");
  try {
    return nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& e) {
    // The parser's own message does not know the path, so it is wrapped with it.
    throw std::runtime_error(path.string() + ": not valid JSON: " + e.what());
  }
}

namespace {

std::int64_t integerValue(const nlohmann::json& value, const std::string& name, const std::string& file) {
  // The test looks at how the number is written: 3 passes, 3.0 does not.
  if (!value.is_number_integer()) throw std::runtime_error(file + ": \"" + name + "\" must be an integer");
  return value.get<std::int64_t>();
}

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  // A blank string has no first character to keep; going on would call substr with npos and throw.
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// Splits a line into its whitespace-separated words.
std::vector<std::string_view> words(std::string_view line) {
  // The views point into the caller's text and hold only while that text is unchanged.
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    // Trailing blanks leave start at the end of the line, and this test keeps them from adding an
    // empty word.
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

}  // namespace

void applyParameters(const nlohmann::json& params, ToolInstance& instance, const std::string& file) {
  if (!params.is_object()) throw std::runtime_error(file + ": parameters must be a JSON object");
  // Fields not named in params keep the value they had. A throw part way leaves the entries before
  // it applied.
  for (const auto& [name, value] : params.items()) {
    // Rows marked toolState are passed over, so naming one in params is reported as an unknown
    // parameter.
    const auto row = std::find_if(kParameters.begin(), kParameters.end(),
                                  [&](const Parameter& p) { return !p.toolState && name == p.name; });
    if (row == kParameters.end()) throw std::runtime_error(file + ": unknown parameter \"" + name + "\"");
    // The row holds a pointer to a member, and the type of that member picks the check: doubles
    // accept any JSON number, including integers, while other fields need an integer.
    std::visit(
        [&](auto member) {
          using Field = std::remove_reference_t<decltype(instance.*member)>;
          if constexpr (std::is_same_v<Field, double>) {
            if (!value.is_number()) throw std::runtime_error(file + ": \"" + name + "\" must be a number");
            instance.*member = value.get<double>();
          } else {
            const std::int64_t v = integerValue(value, name, file);
            // Checked at 64 bits before the cast, so a value too large for a narrower field is
            // refused rather than wrapped.
            if (v < std::numeric_limits<Field>::min() || v > std::numeric_limits<Field>::max()) {
              throw std::runtime_error(file + ": \"" + name + "\" is out of range");
            }
            instance.*member = static_cast<Field>(v);
          }
        },
        row->field);
  }
}

// Appends to what the mesh already holds. Only v, f, l and p lines are used; other kinds, such as
// normals or groups, are skipped without an error.
void loadObjCrown(const std::filesystem::path& path, FakeMesh& mesh) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot be opened");
  const std::string file = path.string();
  // Indices in the file count from its own first vertex, so this offset shifts them past points
  // that were in the mesh before.
  const int firstPoint = static_cast<int>(mesh.backgroundPoints.size());
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    const std::string where = file + ":" + std::to_string(lineNumber);
    std::string_view text = line;
    if (const auto hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
    const auto parts = words(trimmed(text));
    if (parts.empty()) continue;
    const std::string_view kind = parts[0];
    if (kind == "v") {
      // Words after the third coordinate are ignored.
      if (parts.size() < 4) throw std::runtime_error(where + ": a vertex needs three coordinates");
      std::vector<float> p(3);
      for (int k = 0; k < 3; ++k) {
        const std::string_view word = parts[static_cast<size_t>(k) + 1];
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), p[static_cast<size_t>(k)]);
        // Requiring the whole word to be consumed rejects input such as "1.5x", where from_chars
        // succeeds but stops early.
        if (ec != std::errc() || end != word.data() + word.size()) {
          throw std::runtime_error(where + ": \"" + std::string(word) + "\" is not a number");
        }
      }
      mesh.backgroundPoints.push_back(std::move(p));
    } else if (kind == "f" || kind == "l" || kind == "p") {
      std::vector<int> indices;
      // Counts only the vertices read so far, so a face cannot refer to one that comes later in
      // the file.
      const int known = static_cast<int>(mesh.backgroundPoints.size()) - firstPoint;
      for (size_t i = 1; i < parts.size(); ++i) {
        std::string_view word = parts[i];
        // Keeps the vertex part of "7/2/3", which is 7; without a slash, find gives npos and the
        // whole word stays.
        word = word.substr(0, word.find('/'));
        int index = 0;
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), index);
        if (ec != std::errc() || end != word.data() + word.size() || index == 0) {
          throw std::runtime_error(where + ": \"" + std::string(parts[i]) + "\" is not a vertex index");
        }
        // Positive indices start at 1 and negative ones count back from the latest vertex. With 8
        // known, 1 becomes 0 and -1 becomes 7, while -9 becomes -1 and is refused below.
        const int resolved = index > 0 ? index - 1 : known + index;
        if (resolved < 0 || resolved >= known) {
          throw std::runtime_error(where + ": vertex index " + std::to_string(index) + " is out of range");
        }
        indices.push_back(firstPoint + resolved);
      }
      if (kind == "f") {
        mesh.addBackgroundPolygon(std::move(indices));
      } else if (kind == "l") {
        // A line of n points becomes n - 1 two-point polygons, so 4 indices give 3; a single index
        // gives none.
        for (size_t i = 1; i < indices.size(); ++i) mesh.addBackgroundPolygon({indices[i - 1], indices[i]});
      } else {
        for (int index : indices) mesh.addBackgroundPolygon({index});
      }
    }
  }
}

std::filesystem::path referenceCrownFile(const std::string& caseName) {
  const auto own = referenceCaseDir(caseName) / "crown.obj";
  // A crown in the case's own directory wins. Otherwise cases share one by the text before the
  // first dash: "a-b-c" uses crown-a.obj.
  if (std::filesystem::exists(own)) return own;
  const auto dash = caseName.find('-');
  if (dash == std::string::npos) throw std::runtime_error(caseName + ": no crown for this case name");
  return referenceVectorsDir() / ("crown-" + caseName.substr(0, dash) + ".obj");
}

ReferenceCase loadReferenceCase(const std::string& caseName) {
  ReferenceCase c;
  c.name = caseName;
  const auto paramsFile = referenceCaseDir(caseName) / "params.json";
  applyParameters(readJsonFile(paramsFile), c.instance, paramsFile.string());
  loadObjCrown(referenceCrownFile(caseName), *c.mesh);
  return c;
}

int usablePolygonCount(FakeMesh& mesh) {
  int count = 0;
  GCMeshEditOp* op = mesh.op();
  // Counts through the callback table, so the result reflects what a scanning module is shown.
  op->polygonScan(
      op->state,
      [](void* data, const GCPolygonInfo* info) {
        // Segments and single points from the OBJ file also carry the face type, so the point
        // count is what leaves them out.
        if (info->type == GC_TYPE_FACE && info->pointCount >= 3) ++*static_cast<int*>(data);
        return 0;
      },
      &count, GC_LAYER_BACKGROUND);
  return count;
}

std::vector<std::string> referenceCaseNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(referenceVectorsDir())) {
    // Shared crown files sit beside the case directories and are passed over here, as is a
    // directory without params.json.
    if (entry.is_directory() && std::filesystem::exists(entry.path() / "params.json")) {
      names.push_back(entry.path().filename().string());
    }
  }
  // Directory iteration has no specified order; sorting makes the list repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace gc::testing
