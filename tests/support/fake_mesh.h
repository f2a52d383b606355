#pragma once

// FakeMesh: an in-memory mesh-edit operation for module tests.
//
// Background polygons are given as float positions (as a modeller stores
// them) and served through the real GCMeshEditOp table; everything the module
// adds to the foreground is recorded in creation order.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/plugin_interface.h"

namespace gc::testing {

class FakeMesh {
 public:
  struct BackgroundPolygon {
    GCTypeCode type = GC_TYPE_FACE;
    std::vector<int> points;  // indices into backgroundPoints
  };
  struct Polygon {
    GCTypeCode type = GC_TYPE_FACE;
    std::string surface;
    bool hasSurface = false;
    std::vector<int> points;
    std::map<GCTypeCode, std::string> tags;
  };
  struct MapValue {
    GCTypeCode type;
    std::string name;
    int point;
    int polygon;  // −1 for a per-point value
    std::vector<float> values;
  };

  FakeMesh();
  FakeMesh(const FakeMesh&) = delete;
  FakeMesh& operator=(const FakeMesh&) = delete;

  // Adds a background point (stored as float) and returns its index.
  int addBackgroundPoint(double x, double y, double z) {
    backgroundPoints.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
    return static_cast<int>(backgroundPoints.size()) - 1;
  }

  void addBackgroundPolygon(std::vector<int> pointIndices, GCTypeCode type = GC_TYPE_FACE) {
    background.push_back({type, std::move(pointIndices)});
  }

  GCMeshEditOp* op() { return &op_; }

  std::vector<std::vector<float>> backgroundPoints;
  std::vector<BackgroundPolygon> background;
  std::vector<std::vector<double>> points;
  std::vector<Polygon> polygons;
  std::vector<MapValue> maps;

 private:
  static constexpr std::intptr_t kForegroundBase = 1 << 28;

  static FakeMesh& self(void* s) { return *static_cast<FakeMesh*>(s); }
  // Identifiers are index + 1 so that none is null.
  static void* backgroundId(int i) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(i) + 1); }
  static void* foregroundId(int i) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(i) + 1 + kForegroundBase); }
  static std::intptr_t indexOf(const void* id) { return reinterpret_cast<std::intptr_t>(id) - 1; }

  GCPolygonID add(GCTypeCode type, const char* surface, int n, const GCPointID* ids);

  // Newell's normal over the widened float positions, made unit length.
  int newellNormal(const BackgroundPolygon& polygon, double out[3]) const;

  GCMeshEditOp op_{};
};

}  // namespace gc::testing
