/*
 * Turns the cards of a leaf placement into quads of the layer, each with four points of its own.
 */
#include "modeler/leaf_mesh.h"

#include <array>

namespace gc::modeler {

void addLeafCards(ForegroundLayer& layer, const LeafPlacement& placement) {
  // An empty placement leaves the layer untouched, without asking for the coordinate map or
  // finishing again.
  if (placement.cards.empty()) return;
  static constexpr std::array<std::array<float, 2>, 4> kCornerUv{{{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}};
  VertexMap& uv = layer.map(GC_VMAP_TXUV, kLeafUvMap, 2);
  for (const LeafCard& card : placement.cards) {
    std::array<std::uint32_t, 4> points;
    for (std::size_t k = 0; k < 4; ++k) {
      points[k] = layer.addPoint(card.corners[k]);
      layer.setPointValue(uv, points[k], kCornerUv[k]);
    }
    layer.addPolygon(GC_TYPE_FACE, kLeafSurface, std::span<const std::uint32_t>(points));
  }
  layer.finish();
}

}  // namespace gc::modeler
