/*
 * Reads a mesh file through assimp and flattens its scene into one BackgroundLayer.
 * CrownFolderSystem answers assimp's file requests during the read, and SceneReader then walks the
 * node tree, multiplying transforms on the way down and appending each mesh's points and faces.
 * The scene belongs to the importer, so everything is copied into the layer before the importer
 * goes out of scope.
 */
#include "modeler/assimp_import.h"

#include <assimp/DefaultIOSystem.h>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

#include "modeler/modeler_error.h"
#include "modeler/printable_text.h"

namespace gc::modeler {

namespace {

// The file system as assimp sees it while it reads one crown: only files in
// the crown's folder or below it exist, so that a buffer or texture a crown
// names (a glTF buffer's URI, say) can never pull in another file of the
// machine. Paths are compared after resolving links and "..".
class CrownFolderSystem : public Assimp::DefaultIOSystem {
 public:
  explicit CrownFolderSystem(const std::filesystem::path& crown) : folder_(resolved(crown).parent_path()) {}

  bool Exists(const char* file) const override { return allowed(file) && DefaultIOSystem::Exists(file); }

  Assimp::IOStream* Open(const char* file, const char* mode) override {
    return allowed(file) ? DefaultIOSystem::Open(file, mode) : nullptr;
  }

 private:
  // Gives an empty path on failure, which allowed treats as a refusal. weakly_canonical also
  // accepts paths that do not exist, so a probe for a missing file still gets a resolved path to
  // compare.
  static std::filesystem::path resolved(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return {};
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    return error ? std::filesystem::path() : canonical;
  }

  bool allowed(const char* file) const {
    if (!file || folder_.empty()) return false;
    const std::filesystem::path path = resolved(file);
    if (path.empty()) return false;
    // The comparison goes by whole path components, not characters: for the folder /a/b,
    // /a/b/c.bin is allowed but /a/bc/c.bin is not. The folder itself is refused too, since
    // nothing is left of the path after it.
    const auto [inFolder, inPath] = std::mismatch(folder_.begin(), folder_.end(), path.begin(), path.end());
    return inFolder == folder_.end() && inPath != path.end();
  }

  std::filesystem::path folder_;
};

// The comparison is exact on purpose: only a true identity lets addMesh copy coordinates untouched
// instead of multiplying them.
bool isIdentity(const aiMatrix4x4& m) {
  return m.a1 == 1 && m.a2 == 0 && m.a3 == 0 && m.a4 == 0 && m.b1 == 0 && m.b2 == 1 && m.b3 == 0 && m.b4 == 0 &&
         m.c1 == 0 && m.c2 == 0 && m.c3 == 1 && m.c4 == 0 && m.d1 == 0 && m.d2 == 0 && m.d3 == 0 && m.d4 == 1;
}

std::string meshLabel(const aiMesh& mesh) {
  return mesh.mName.length > 0 ? std::string(" of mesh '") + printableText(mesh.mName.C_Str()) + "'" : std::string();
}

class SceneReader {
 public:
  SceneReader(const aiScene& scene, BackgroundLayer& layer) : scene_(scene), layer_(layer) {}

  void visit(const aiNode& node, const aiMatrix4x4& parent) {
    const aiMatrix4x4 transform = parent * node.mTransformation;
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
      // A mesh listed by several nodes is added once for each, with that node's transform. An
      // index beyond the scene's meshes is skipped.
      if (node.mMeshes[i] < scene_.mNumMeshes) addMesh(*scene_.mMeshes[node.mMeshes[i]], transform);
    }
    for (unsigned i = 0; i < node.mNumChildren; ++i) visit(*node.mChildren[i], transform);
  }

 private:
  void addMesh(const aiMesh& mesh, const aiMatrix4x4& transform) {
    // Must be read before this mesh's points are appended, since face indices count from the
    // mesh's own first vertex. If the layer already holds 8 points, corner 3 of this mesh becomes
    // point 11.
    const auto base = static_cast<std::uint32_t>(layer_.points.size());
    const bool identity = isIdentity(transform);
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
      const aiVector3D p = identity ? mesh.mVertices[v] : transform * mesh.mVertices[v];
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        throw ModelerError(printableText(layer_.source) + ": vertex " + std::to_string(v + 1) + meshLabel(mesh) +
                           " is not a finite point");
      }
      layer_.points.push_back({p.x, p.y, p.z});
    }
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace& face = mesh.mFaces[f];
      BackgroundPolygon polygon;
      for (unsigned k = 0; k < face.mNumIndices; ++k) {
        if (face.mIndices[k] >= mesh.mNumVertices) {
          throw ModelerError(printableText(layer_.source) + ": face " + std::to_string(f + 1) + meshLabel(mesh) +
                             " names a vertex the mesh does not have");
        }
        polygon.points.push_back(base + face.mIndices[k]);
      }
      // A face without corners adds no polygon.
      if (!polygon.points.empty()) layer_.polygons.push_back(std::move(polygon));
    }
  }

  const aiScene& scene_;
  BackgroundLayer& layer_;
};

}  // namespace

BackgroundLayer importWithAssimp(const std::filesystem::path& path) {
  Assimp::Importer importer;
  // Has to be set before ReadFile, so that the crown and whatever it refers to are opened through
  // the folder check.
  importer.SetIOHandler(new CrownFolderSystem(path));  // the importer owns it
  const aiScene* scene = importer.ReadFile(path.string(), 0);
  if (!scene) {
    throw ModelerError(printableText(path.string()) + ": cannot be read as a mesh (" +
                       printableText(importer.GetErrorString()) + ")");
  }
  BackgroundLayer layer;
  layer.source = path.string();
  // A scene without a root node gives a layer with its source set and no geometry.
  if (scene->mRootNode) SceneReader(*scene, layer).visit(*scene->mRootNode, aiMatrix4x4());
  return layer;
}

}  // namespace gc::modeler
