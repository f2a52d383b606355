/*
 * Holds a layer's points, polygons, tags and vertex maps in flat arrays that are filled piece by
 * piece and then finished. Adding keeps corner values in order where that is cheap and otherwise
 * clears a flag; finish sorts what is flagged and trims the arrays. The binary searches in corner
 * and tagsOf rely on that order, so finish has to come before them. clearForReuse empties the
 * layer and sets its maps aside, and map hands them out again.
 */
#include "modeler/foreground_layer.h"

#include <algorithm>

namespace gc::modeler {

namespace {

// Stable-sorts records by key and keeps the last written of each key.
template <class Record, class Key>
void sortKeepingLast(RecordArray<Record>& records, Key key) {
  // Stability keeps equal keys in the order written, so the last of each run is the newest. Keys
  // 1, 2, 1 written as a, b, c sort to a, c, b, and c, b remain.
  std::stable_sort(records.begin(), records.end(), [&](const Record& a, const Record& b) { return key(a) < key(b); });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i + 1 < records.size() && key(records[i + 1]) == key(records[i])) continue;
    // kept never passes i, so no record is overwritten before it is read.
    records[kept++] = records[i];
  }
  records.resize(kept);
}

}  // namespace

void VertexMap::setPointElsewhere(std::uint32_t point, std::span<const float> values) {
  // Points arrive one after another: the arrays reach only as far as the
  // last point with a value (their room grows by doubling). A point past it
  // is absent.
  if (point >= present_.size()) {
    present_.resize(std::size_t{point} + 1, kAbsent);
    // Point p's values start at p * dimension: with dimension 2, a first value at point 5 makes 6
    // marks and 12 floats, and fills floats 10 and 11.
    dense_.resize(present_.size() * static_cast<std::size_t>(dimension));
  }
  // Counted on the first value alone, so overwriting a point does not count it twice.
  if (present_[point] == kAbsent) ++pointValueCount_;
  if (values.size() == static_cast<std::size_t>(dimension)) {
    std::copy(values.begin(), values.end(), dense_.begin() + static_cast<std::ptrdiff_t>(point * values.size()));
    // A leftover entry would still be visited by changeValues, which walks all of aside_.
    if (present_[point] == kAside) aside_.erase(point);
    present_[point] = kDense;
  } else {
    // A value of another width than the map's would break the fixed stride of dense_, so it is
    // kept by point number. Any older dense floats stay but are hidden by the mark.
    aside_[point].assign(values.begin(), values.end());
    present_[point] = kAside;
  }
}

// The span views the map's own storage, so a later added value may leave it dangling. Its size can
// differ from dimension for a point kept aside.
std::span<const float> VertexMap::point(std::size_t point) const {
  if (!hasPoint(point)) return {};
  if (present_[point] == kAside) return aside_.at(static_cast<std::uint32_t>(point));
  const auto width = static_cast<std::size_t>(dimension);
  return {dense_.data() + point * width, width};
}

void VertexMap::addCorner(std::uint32_t polygon, std::uint32_t point, std::span<const float> values) {
  // first is the offset at which the values are about to be appended. Replacing a corner leaves
  // its old floats in cornerValues_, where no record refers to them.
  const CornerValue added{polygon, point, static_cast<std::uint32_t>(cornerValues_.size()),
                          static_cast<std::uint32_t>(values.size())};
  cornerValues_.append(values.begin(), values.end());
  if (!cornersSorted_) return corners_.push_back(added);
  // Values come polygon by polygon, a polygon's corners in any order: one a
  // few places out of order is put in its place at once, and one of a
  // corner already there replaces it, so that the list stays in order and
  // finish has nothing to do.
  constexpr std::size_t kShortMove = 8;
  const auto key = [](const CornerValue& c) { return std::pair{c.polygon, c.point}; };
  std::size_t at = corners_.size();
  const std::size_t stop = at > kShortMove ? at - kShortMove : 0;
  while (at > stop && key(corners_[at - 1]) > key(added)) --at;
  if (at > 0 && key(corners_[at - 1]) == key(added)) {
    corners_[at - 1] = added;
    return;
  }
  corners_.push_back(added);
  // The new corner belongs more than eight places back, so it stays at the end. In a list of 20,
  // at stops at 12, and a larger key at 11 leads here.
  if (at == stop && at > 0 && key(corners_[at - 1]) > key(added)) {
    cornersSorted_ = false;  // sorted by finish
    return;
  }
  // Shifts the larger corners up by one over the copy just appended, which was there to make room.
  // When at is the old end, nothing moves.
  std::copy_backward(corners_.begin() + at, corners_.end() - 1, corners_.end());
  corners_[at] = added;
}

void VertexMap::reset(GCTypeCode mapType, std::string_view mapName, int firstDimension) {
  type = mapType;
  name = mapName;
  dimension = firstDimension;
  present_.clear();
  dense_.clear();
  aside_.clear();
  pointValueCount_ = 0;
  corners_.clear();
  cornerValues_.clear();
  cornersSorted_ = true;
}

// Goes through the marks and records rather than the raw arrays, so that absent points and
// replaced values are passed over.
void VertexMap::changeValues(const std::function<void(std::span<float>)>& change) {
  const auto width = static_cast<std::size_t>(dimension);
  for (std::size_t p = 0; p < present_.size(); ++p) {
    if (present_[p] == kDense) change({dense_.data() + p * width, width});
  }
  for (auto& [point, values] : aside_) change(values);
  for (const CornerValue& corner : corners_) change({cornerValues_.data() + corner.first, corner.count});
}

// Without finish, a corner that arrived far out of order can be missed here. Null means the corner
// has no value of its own.
const CornerValue* VertexMap::corner(std::uint32_t polygon, std::uint32_t point) const {
  const auto found = std::lower_bound(corners_.begin(), corners_.end(), std::pair{polygon, point},
                                      [](const CornerValue& c, const std::pair<std::uint32_t, std::uint32_t>& key) {
                                        return std::pair{c.polygon, c.point} < key;
                                      });
  return found != corners_.end() && found->polygon == polygon && found->point == point ? &*found : nullptr;
}

void VertexMap::finish() {
  if (!cornersSorted_) {
    sortKeepingLast(corners_, [](const CornerValue& c) { return std::pair{c.polygon, c.point}; });
    cornersSorted_ = true;
  }
  present_.shrinkToFit();
  dense_.shrinkToFit();
  corners_.shrinkToFit();
  cornerValues_.shrinkToFit();
}

void ForegroundLayer::setSurface(std::uint32_t polygon, std::string_view surface) {
  polygons_[polygon].surface = intern(surface);
}

// An existing map keeps its own dimension, whatever is asked for. Adding a map may move the
// others, so references from earlier calls must be fetched again.
VertexMap& ForegroundLayer::map(GCTypeCode type, std::string_view name, int dimension) {
  for (VertexMap& map : maps_) {
    if (map.type == type && map.name == name) return map;
  }
  if (spareMaps_.empty()) return maps_.emplace_back(type, std::string(name), dimension);
  // The spare still holds its former contents until reset clears them.
  VertexMap& reused = maps_.emplace_back(std::move(spareMaps_.back()));
  spareMaps_.pop_back();
  reused.reset(type, name, dimension);
  return reused;
}

void ForegroundLayer::clearForReuse() {
  points_.clear();
  polygons_.clear();
  indices_.clear();
  names_.clear();
  // These ids index names_, which is now empty; a stale one would make intern read past its end.
  recentNames_ = {kNoName, kNoName};
  tags_.clear();
  tagsSorted_ = true;
  nonFinite_ = false;
  // Stored in reverse because map takes spares from the back: maps A, B, C go in as C, B, A, and
  // the next layer's first map gets A's arrays.
  for (auto map = maps_.rbegin(); map != maps_.rend(); ++map) spareMaps_.push_back(std::move(*map));
  maps_.clear();
}

void ForegroundLayer::finish() {
  if (!tagsSorted_) {
    sortKeepingLast(tags_, [](const PolygonTag& t) { return std::pair{t.polygon, t.type}; });
    tagsSorted_ = true;
  }
  for (VertexMap& map : maps_) map.finish();
  points_.shrinkToFit();
  polygons_.shrinkToFit();
  indices_.shrinkToFit();
  tags_.shrinkToFit();
}

void ForegroundLayer::changeFrame(const std::function<void(std::array<double, 3>&)>& movePoint, GCTypeCode mapType,
                                  const std::function<void(std::span<float>)>& changeValue) {
  for (std::array<double, 3>& point : points_) movePoint(point);
  for (VertexMap& map : maps_) {
    if (map.type == mapType) map.changeValues(changeValue);
  }
}

std::span<const PolygonTag> ForegroundLayer::tagsOf(std::uint32_t polygon) const {
  // Finds the polygon's first tag by binary search, which needs the order finish makes. A polygon
  // without tags gives an empty span.
  const auto begin = std::lower_bound(tags_.begin(), tags_.end(), polygon,
                                      [](const PolygonTag& t, std::uint32_t p) { return t.polygon < p; });
  auto end = begin;
  while (end != tags_.end() && end->polygon == polygon) ++end;
  return {begin, end};
}

NameId ForegroundLayer::intern(std::string_view name) {
  for (const NameId recent : recentNames_) {
    // Two names used in turn, such as a pair of alternating surfaces, are both found here without
    // a scan.
    if (recent != kNoName && names_[static_cast<std::size_t>(recent)] == name) return recent;
  }
  // A layer has a handful of surfaces and tag values: a scan is quickest.
  NameId id = kNoName;
  for (std::size_t i = names_.size(); i-- > 0 && id == kNoName;) {
    if (names_[i] == name) id = static_cast<NameId>(i);
  }
  if (id == kNoName) {
    names_.emplace_back(name);
    id = static_cast<NameId>(names_.size() - 1);
  }
  // The name just looked up goes first and the former first moves to second place, dropping the
  // older one.
  recentNames_ = {id, recentNames_[0]};
  return id;
}

}  // namespace gc::modeler
