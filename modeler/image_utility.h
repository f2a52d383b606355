#pragma once

#include <memory>
#include <vector>

#include "module/host/plugin_interface.h"

namespace gc::modeler {

// Image: a floating-point RGB picture, rows from the top, three floats per
// pixel. A channel may exceed 1.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<float> rgb;  // width × height × 3

  float* pixel(int x, int y) { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
  const float* pixel(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// ImageUtility: the "Image Utility" service.
//
// Creates floating-point RGB images (type GC_IMAGE_RGB_FLOAT) of positive
// size, black; other types and sizes give none. Pixels outside an image are
// neither set nor read (a read gives black). The host owns the images; an
// image the module does not destroy is released with the service. One
// service is active at a time; its function table reaches it.
class ImageUtility {
 public:
  ImageUtility();
  ImageUtility(const ImageUtility&) = delete;
  ImageUtility& operator=(const ImageUtility&) = delete;
  ~ImageUtility();

  const GCImageFuncs* functions() const;

  // The image behind an identifier this service handed out, or null.
  const Image* find(GCImageID id) const;
  std::size_t liveImages() const { return images_.size(); }

 private:
  static ImageUtility& active();
  Image* findMutable(GCImageID id);

  std::vector<std::unique_ptr<Image>> images_;
};

}  // namespace gc::modeler
