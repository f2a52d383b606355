#pragma once

// Reference cases for module tests: a parameter record and a crown mesh.
//
// loadReferenceCase reads tests/data/vectors/<case>/params.json onto a copy of
// the default record and fills a FakeMesh with the case's crown, read as the
// modeller reads OBJ: every coordinate straight to the nearest 32-bit float,
// faces in file order. Failures throw std::runtime_error naming the file.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "record/tool_instance.h"
#include "support/fake_mesh.h"

namespace gc::testing {

// The folder of the reference vectors in the source tree.
std::filesystem::path referenceVectorsDir();

// The folder of one reference case.
std::filesystem::path referenceCaseDir(const std::string& caseName);

// Reads a whole JSON file; throws naming the file when it cannot be read or parsed.
nlohmann::json readJsonFile(const std::filesystem::path& path);

// Applies a JSON object of record field names to values (record units) onto
// instance. Unknown names and values of the wrong kind throw.
void applyParameters(const nlohmann::json& params, ToolInstance& instance, const std::string& file);

// Reads an OBJ crown into mesh's background: `v x y z` straight to float,
// `f` faces in file order (1-based or negative, relative indices; the
// texture and normal parts of a/b/c ignored), each segment of an `l` a
// two-point polygon and each `p` point a one-point polygon. Comments and
// other statements are ignored.
void loadObjCrown(const std::filesystem::path& path, FakeMesh& mesh);

// One reference case: the record with the case's parameters and its crown.
struct ReferenceCase {
  std::string name;
  ToolInstance instance = kDefaultToolInstance;
  std::unique_ptr<FakeMesh> mesh = std::make_unique<FakeMesh>();
};

// The crown of a case: its own crown.obj if the folder has one, else the
// shared crown named by the case's first word ("sphere-…" grows on
// crown-sphere.obj, "box-…" on crown-box.obj).
std::filesystem::path referenceCrownFile(const std::string& caseName);

// Loads a case by its folder name, with its crown.
ReferenceCase loadReferenceCase(const std::string& caseName);

// The number of usable background polygons (FACE, three or more points), as
// the build counts them: through the mesh-edit operation's scan.
int usablePolygonCount(FakeMesh& mesh);

// The names of all reference cases (the folders holding a params.json), sorted.
std::vector<std::string> referenceCaseNames();

}  // namespace gc::testing
