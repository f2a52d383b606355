/*
 * Derives picture paths by replacing the tree file's extension with fixed endings, and cuts such
 * paths to bare file names.
 */
#include "modeler/picture_files.h"

namespace gc::modeler {

PictureFiles picturesBeside(const std::filesystem::path& tree) {
  const std::string stem = (tree.parent_path() / tree.stem()).string();
  return {stem + "_leaf.png", stem + "_bark.png"};
}

PictureFiles pictureNames(const PictureFiles& files) { return {files.leaf.filename(), files.bark.filename()}; }

}  // namespace gc::modeler
