#pragma once

#include <filesystem>

namespace gc::modeler {

// The leaf and bark pictures the surfaces of a dressed tree's file show,
// files of their own beside it (the .obj's and .lwo's; the .glb embeds
// them); empty for none.
struct PictureFiles {
  std::filesystem::path leaf;
  std::filesystem::path bark;

  bool empty() const { return leaf.empty() && bark.empty(); }
};

// Where the pictures of a tree file go: beside it, named after its stem
// (tree.obj: tree_leaf.png, tree_bark.png).
PictureFiles picturesBeside(const std::filesystem::path& tree);

// The pictures as the tree file beside them names them: their file names.
PictureFiles pictureNames(const PictureFiles& files);

}  // namespace gc::modeler
