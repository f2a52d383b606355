#include "panel/preset_thumbnail.h"

#include "host/host_services.h"
#include "panel/thumbnail_line.h"

namespace gc {

namespace {

// The extent of the captured polygons; every bound starts at 0.
struct Frame {
  double maxX = 0.0;
  double minX = 0.0;
  double maxY = 0.0;
  double maxZ = 0.0;
  double minZ = 0.0;
};

Frame frameOf(const CapturedPolygons& polygons) {
  Frame frame;
  for (int i = 0; i < polygons.count; ++i) {
    const SourcePolygon& polygon = polygons.records[i];
    if (!polygon.vertices) continue;
    for (int v = 0; v < polygon.vertexCount; ++v) {
      const Vec3& p = polygon.vertices[v];
      if (p.x > frame.maxX) frame.maxX = p.x;
      if (p.x < frame.minX) frame.minX = p.x;
      if (p.y > frame.maxY) frame.maxY = p.y;
      if (p.z > frame.maxZ) frame.maxZ = p.z;
      if (p.z < frame.minZ) frame.minZ = p.z;
    }
  }
  return frame;
}

// Truncates toward zero. Values beyond any picture (and NaN) are pinned far
// outside it, so that the conversion and the fixed-point line stay defined.
int truncatedPixel(double value) {
  constexpr double kFar = 1 << 30;
  if (!(value > -kFar)) return -(1 << 30);
  if (value > kFar) return 1 << 30;
  return static_cast<int>(value);
}

struct Pixel {
  int x;
  int y;
};

struct Projection {
  double scale;
  int offsetX;

  Pixel map(const Vec3& p) const {
    return {truncatedPixel(scale * p.x + offsetX), 128 - truncatedPixel(scale * p.y)};
  }
};

}  // namespace

GCImageID makeThumbnail(const LastGrowth& last, int width, int height) {
  const CapturedPolygons& polygons = last.polygons;
  const GrownBranches& branches = last.branches;
  if (!polygons.records || polygons.count <= 0 || !branches.records || branches.count <= 0) return nullptr;

  const GCImageFuncs* image = host::hostServices().image;
  if (!image) return nullptr;
  GCImageID picture = image->create(width, height, GC_IMAGE_RGB_FLOAT);
  if (!picture) return nullptr;

  const float black[3] = {0.0f, 0.0f, 0.0f};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image->setPixel(picture, x, y, black);
  }

  const Frame frame = frameOf(polygons);
  const double frameWidth = frame.maxX - frame.minX;
  const double depth = frame.maxZ - frame.minZ;
  // A crown without width or height has no scale: the picture stays black.
  if (frameWidth == 0.0 && frame.maxY == 0.0) return picture;
  const double scale = frameWidth >= frame.maxY ? 128 / frameWidth : 128 / frame.maxY;
  const Projection projection{scale, truncatedPixel(-frame.minX * scale)};

  const ThumbnailCanvas canvas{image, picture, width, height};
  for (int i = 0; i < branches.count; ++i) {
    const PathNode* node = branches.records[i].head.get();
    if (!node) continue;
    Pixel start = projection.map(node->position);
    for (node = node->next.get(); node; node = node->next.get()) {
      const Pixel end = projection.map(node->position);
      // A crown without depth is all front.
      const float shade = depth == 0.0 ? 1.0f : static_cast<float>((frame.maxZ - node->position.z) / depth);
      drawThumbnailLine(canvas, start.x, start.y, end.x, end.y, shade);
      start = end;
    }
  }
  return picture;
}

}  // namespace gc
