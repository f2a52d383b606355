#pragma once

#include <array>
#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "modeler/layer_array.h"
#include "modeler/single_precision.h"
#include "module/host/plugin_interface.h"

namespace gc::modeler {

// One of the layer's own arrays: filled as the tool adds, then kept, in huge
// pages from the start (finish gives back their unused room).
template <class T>
using RecordArray = LayerArray<T, HugePages::kFromTheStart>;

// A name the layer interned (a surface or a tag value); kNoName for none.
using NameId = std::int32_t;
constexpr NameId kNoName = -1;

// One polygon: its type, surface and its points, a run of the layer's index
// array.
struct PolygonRecord {
  GCTypeCode type = GC_TYPE_FACE;
  NameId surface = kNoName;
  std::uint32_t firstIndex = 0;
  std::uint32_t pointCount = 0;
};

// One tag of a polygon other than its surface.
struct PolygonTag {
  std::uint32_t polygon;
  GCTypeCode type;
  NameId value;
};

// One value at a polygon's corner: a run of the map's corner values.
struct CornerValue {
  std::uint32_t polygon;
  std::uint32_t point;
  std::uint32_t first;
  std::uint32_t count;
};

// Copies values to at; the usual lengths without a loop or a call.
inline void copyFloats(std::span<const float> values, float* at) {
  switch (values.size()) {
    case 1:
      at[0] = values[0];
      return;
    case 2:
      std::memcpy(at, values.data(), 2 * sizeof(float));
      return;
    case 3:
      std::memcpy(at, values.data(), 3 * sizeof(float));
      return;
    default:
      std::copy(values.begin(), values.end(), at);
  }
}

// Whether no value is NaN or infinite: all exponent bits set in none.
[[gnu::always_inline]] inline bool allFinite(std::span<const float> values) {
  const auto finite = [](float v) { return (~std::bit_cast<std::uint32_t>(v) & 0x7F800000u) != 0; };
  switch (values.size()) {
    case 1:
      return finite(values[0]);
    case 2:
      return finite(values[0]) & finite(values[1]);
    case 3:
      return finite(values[0]) & finite(values[1]) & finite(values[2]);
    default: {
      bool all = true;
      for (const float v : values) all &= finite(v);
      return all;
    }
  }
}

// VertexMap: the values of one map (type and name), per point and per polygon
// corner, each the last value written there.
//
// Point values are one dense array of `dimension` floats a point, with a
// presence mask; the rare value of another length than the map's dimension
// is kept aside whole. Corner values are appended as written and put in
// (polygon, point) order by ForegroundLayer::finish.
class VertexMap {
 public:
  VertexMap(GCTypeCode mapType, std::string mapName, int firstDimension)
      : type(mapType), name(std::move(mapName)), dimension(firstDimension) {}

  GCTypeCode type;
  std::string name;
  int dimension;  // of the first value written

  [[gnu::always_inline]] void setPoint(std::uint32_t point, std::span<const float> values) {
    // The common case, kept inline: the value of the point after the last
    // one with a value, as long as the first.
    if (point == present_.size() && values.size() == static_cast<std::size_t>(dimension)) {
      present_.push_back(kDense);
      copyFloats(values, dense_.extend(values.size()));
      ++pointValueCount_;
      return;
    }
    setPointElsewhere(point, values);
  }
  void addCorner(std::uint32_t polygon, std::uint32_t point, std::span<const float> values);

  bool hasPoint(std::size_t point) const { return point < present_.size() && present_[point] != kAbsent; }
  std::span<const float> point(std::size_t point) const;
  // Calls visit(point, values) for every point with a value, ascending.
  template <class Visit>
  void forEachPoint(Visit&& visit) const {
    for (std::size_t p = 0; p < present_.size(); ++p) {
      if (present_[p] != kAbsent) visit(p, point(p));
    }
  }
  bool hasPointValues() const { return pointValueCount_ > 0; }

  // In (polygon, point) order once the layer is finished.
  const RecordArray<CornerValue>& corners() const { return corners_; }
  std::span<const float> values(const CornerValue& corner) const {
    return {cornerValues_.data() + corner.first, corner.count};
  }
  // The corner value of the point in the polygon, or null.
  const CornerValue* corner(std::uint32_t polygon, std::uint32_t point) const;

  // Sorts the corner values once, the last written of each corner kept, and
  // gives unused room back.
  void finish();

  // Empties the map and makes it one of that type, name and dimension,
  // keeping its arrays' memory.
  void reset(GCTypeCode mapType, std::string_view mapName, int firstDimension);

  // Calls change on every value, of points and of corners alike.
  void changeValues(const std::function<void(std::span<float>)>& change);

 private:
  enum Presence : std::uint8_t { kAbsent, kDense, kAside };

  void setPointElsewhere(std::uint32_t point, std::span<const float> values);

  RecordArray<std::uint8_t> present_;
  RecordArray<float> dense_;
  std::map<std::uint32_t, std::vector<float>> aside_;
  std::size_t pointValueCount_ = 0;
  RecordArray<CornerValue> corners_;
  RecordArray<float> cornerValues_;
  bool cornersSorted_ = true;
};

// ForegroundLayer: everything the tool added, in creation order, in flat
// arrays: points, polygons over one index array, interned names. Every number
// is checked when it is added; holdsNonFinite tells whether any was NaN or
// infinite, or a coordinate beyond single precision (finite_check.h).
// Readers of tags and corner values need finish() first.
class ForegroundLayer {
 public:
  std::uint32_t addPoint(const std::array<double, 3>& position) {
    if (!(fitsSinglePrecision(position[0]) && fitsSinglePrecision(position[1]) &&
          fitsSinglePrecision(position[2]))) {
      nonFinite_ = true;
    }
    points_.push_back(position);
    return static_cast<std::uint32_t>(points_.size() - 1);
  }
  // With the surface's interned name, or kNoName.
  std::uint32_t addPolygon(GCTypeCode type, NameId surface, std::span<const std::uint32_t> points) {
    polygons_.push_back({type, surface, static_cast<std::uint32_t>(indices_.size()),
                         static_cast<std::uint32_t>(points.size())});
    std::uint32_t* at = indices_.extend(points.size());
    for (const std::uint32_t point : points) *at++ = point;
    return static_cast<std::uint32_t>(polygons_.size() - 1);
  }
  std::uint32_t addPolygon(GCTypeCode type, std::optional<std::string_view> surface,
                           std::span<const std::uint32_t> points) {
    return addPolygon(type, surface ? intern(*surface) : kNoName, points);
  }
  std::uint32_t addPolygon(GCTypeCode type, std::optional<std::string_view> surface,
                           std::initializer_list<std::uint32_t> points) {
    return addPolygon(type, surface, std::span<const std::uint32_t>(points.begin(), points.size()));
  }
  void setSurface(std::uint32_t polygon, std::string_view surface);
  void setSurface(std::uint32_t polygon, NameId surface) { polygons_[polygon].surface = surface; }
  void setTag(std::uint32_t polygon, GCTypeCode type, std::string_view value) { setTag(polygon, type, intern(value)); }
  // With the value's interned name.
  void setTag(std::uint32_t polygon, GCTypeCode type, NameId value) {
    if (!tags_.empty()) {
      const PolygonTag& last = tags_.back();
      if (polygon < last.polygon || (polygon == last.polygon && type <= last.type)) tagsSorted_ = false;
    }
    tags_.push_back({polygon, type, value});
  }
  // The id of that name (a surface or a tag value), interned when new.
  NameId intern(std::string_view name);
  // The map of that type and name, created (empty, with that dimension) when
  // the layer has none yet.
  VertexMap& map(GCTypeCode type, std::string_view name, int dimension);
  // The map at that place of maps(), for changing.
  VertexMap& mapAt(std::size_t index) { return maps_[index]; }
  // Inline everywhere: it is the host's busiest call, once for every value.
  [[gnu::always_inline]] void setPointValue(VertexMap& map, std::uint32_t point, std::span<const float> values) {
    if (!allFinite(values)) nonFinite_ = true;
    map.setPoint(point, values);
  }
  void addCornerValue(VertexMap& map, std::uint32_t polygon, std::uint32_t point, std::span<const float> values) {
    if (!allFinite(values)) nonFinite_ = true;
    map.addCorner(polygon, point, values);
  }
  // Puts tags and corner values in order and gives the arrays' unused room
  // back; adding more afterwards needs another finish.
  void finish();
  // Empties the layer for another build, keeping the memory of its arrays
  // and maps, pages and all: a session that builds again and again (the
  // studio) then fills memory it already has instead of asking for more.
  void clearForReuse();

  // Moves every point, and changes every value of the maps of that type:
  // for a tree grown in another frame than the one it is written in.
  void changeFrame(const std::function<void(std::array<double, 3>&)>& movePoint, GCTypeCode mapType,
                   const std::function<void(std::span<float>)>& changeValue);

  const RecordArray<std::array<double, 3>>& points() const { return points_; }
  const RecordArray<PolygonRecord>& polygons() const { return polygons_; }
  std::span<const std::uint32_t> pointsOf(const PolygonRecord& polygon) const {
    return {indices_.data() + polygon.firstIndex, polygon.pointCount};
  }
  std::span<const std::uint32_t> pointsOf(std::size_t polygon) const { return pointsOf(polygons_[polygon]); }
  const std::string& name(NameId id) const { return names_[static_cast<std::size_t>(id)]; }
  const std::string* surfaceOf(std::size_t polygon) const {
    const NameId id = polygons_[polygon].surface;
    return id == kNoName ? nullptr : &names_[static_cast<std::size_t>(id)];
  }
  // Every tag, in (polygon, type) order.
  const RecordArray<PolygonTag>& tags() const { return tags_; }
  // The polygon's tags, by type.
  std::span<const PolygonTag> tagsOf(std::uint32_t polygon) const;
  const std::vector<VertexMap>& maps() const { return maps_; }
  bool holdsNonFinite() const { return nonFinite_; }

 private:
  RecordArray<std::array<double, 3>> points_;
  RecordArray<PolygonRecord> polygons_;
  RecordArray<std::uint32_t> indices_;
  std::vector<std::string> names_;
  // The last two interned: polygons come in runs of one surface, each with
  // the same tag.
  std::array<NameId, 2> recentNames_{kNoName, kNoName};
  RecordArray<PolygonTag> tags_;
  bool tagsSorted_ = true;
  std::vector<VertexMap> maps_;  // in the order of their first value
  // The maps of the layer before clearForReuse, the first last: the next
  // build's maps take their memory, in the same order. Memory only: a copy
  // of the layer has none.
  struct SpareMaps : std::vector<VertexMap> {
    SpareMaps() = default;
    SpareMaps(const SpareMaps&) : std::vector<VertexMap>() {}
    SpareMaps(SpareMaps&&) = default;
    SpareMaps& operator=(const SpareMaps&) {
      clear();
      return *this;
    }
    SpareMaps& operator=(SpareMaps&&) = default;
    ~SpareMaps() = default;
  };
  SpareMaps spareMaps_;
  bool nonFinite_ = false;
};

}  // namespace gc::modeler
