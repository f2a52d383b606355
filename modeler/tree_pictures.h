#pragma once

#include <string>
#include <vector>

#include "modeler/leaf_settings.h"

namespace gc::modeler {

// An 8-bit RGBA picture, rows from the top.
struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;  // width × height × 4
};

// The side of the built-in pictures, in pixels.
inline constexpr int kPictureSize = 256;

// The built-in picture of a leaf kind, drawn here: the leaf's base at the
// bottom middle, its tip at the top. Alpha is the blade's coverage of each
// pixel (16 samples), so the edge is clean at any alpha cut-off; pixels
// outside the blade keep the blade's colour, so filtering brings no dark
// fringe in.
RgbaPicture leafPicture(LeafPicture picture);

// The built-in bark, drawn here: fissured bark along v (the tube's length)
// that tiles seamlessly both ways. Opaque.
RgbaPicture barkPicture();

// The picture as the bytes of an 8-bit PNG file (RGBA, or RGB when opaque is set).
std::string picturePngBytes(const RgbaPicture& picture, bool opaque = false);

// The bytes of a PNG file to use as a picture, checked to be a PNG image
// libpng can read. Throws ModelerError naming the file and the problem.
std::string readPngFile(const std::string& path);

}  // namespace gc::modeler
