#pragma once

#include <string>

#include "modeler/image_utility.h"

namespace gc::modeler {

// The 8-bit value of one float channel: clamped to [0, 1], then rounded to
// the nearest of 0 … 255 (NaN gives 0).
unsigned char channelByte(float channel);

// The image as the bytes of an 8-bit RGB PNG file.
std::string pngBytes(const Image& image);

}  // namespace gc::modeler
