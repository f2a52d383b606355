/*
 * Stores float images and hands out their addresses as identifiers. The table's functions are
 * captureless, so they reach the images through the active service, and they compare an identifier
 * with the owned pointers before using it. An unknown one is therefore never dereferenced.
 */
#include "modeler/image_utility.h"

#include <algorithm>

#include "modeler/modeler_error.h"

namespace gc::modeler {

namespace {

ImageUtility* activeImageUtility = nullptr;

}  // namespace

ImageUtility::ImageUtility() {
  if (activeImageUtility) throw ModelerError("an image service is already active");
  activeImageUtility = this;
}

ImageUtility::~ImageUtility() {
  if (activeImageUtility == this) activeImageUtility = nullptr;
}

ImageUtility& ImageUtility::active() { return *activeImageUtility; }

const Image* ImageUtility::find(GCImageID id) const {
  for (const auto& image : images_) {
    if (image.get() == id) return image.get();
  }
  return nullptr;
}

Image* ImageUtility::findMutable(GCImageID id) { return const_cast<Image*>(find(id)); }

const GCImageFuncs* ImageUtility::functions() const {
  static const GCImageFuncs table = {
      [](int width, int height, int type) -> GCImageID {
        // The limit on each side bounds the buffer: 16384 × 16384 × 3 gives at most 805,306,368
        // floats.
        if (type != GC_IMAGE_RGB_FLOAT || width <= 0 || height <= 0 || width > 16384 || height > 16384) {
          return nullptr;
        }
        auto image = std::make_unique<Image>();
        image->width = width;
        image->height = height;
        image->rgb.assign(static_cast<std::size_t>(width) * height * 3, 0.0f);
        // The vector holds pointers, so when it grows the images stay where they are and the
        // identifiers already handed out remain valid.
        return active().images_.emplace_back(std::move(image)).get();
      },
      [](GCImageID id) {
        auto& images = active().images_;
        // An unknown or already destroyed identifier matches nothing and leaves the list
        // unchanged.
        std::erase_if(images, [id](const std::unique_ptr<Image>& image) { return image.get() == id; });
      },
      [](GCImageID id, int x, int y, const float rgb[3]) {
        Image* image = active().findMutable(id);
        if (!image || !rgb || x < 0 || y < 0 || x >= image->width || y >= image->height) return;
        std::copy(rgb, rgb + 3, image->pixel(x, y));
      },
      [](GCImageID id, int x, int y, float rgb[3]) {
        if (!rgb) return;
        const Image* image = active().find(id);
        if (!image || x < 0 || y < 0 || x >= image->width || y >= image->height) {
          // The caller's three floats are set even when the image or pixel does not exist.
          std::fill(rgb, rgb + 3, 0.0f);
          return;
        }
        std::copy(image->pixel(x, y), image->pixel(x, y) + 3, rgb);
      },
  };
  return &table;
}

}  // namespace gc::modeler
