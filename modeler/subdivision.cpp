#include "modeler/subdivision.h"

#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/topologyDescriptor.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "modeler/modeler_error.h"

namespace gc::modeler {

namespace {

namespace Far = OpenSubdiv::Far;
namespace Sdc = OpenSubdiv::Sdc;

// No point, part or polygon.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// A refined point or corner carries a map's value when at least this share
// of its weight comes from values the cage had.
constexpr double kPresentShare = 0.5;

// One row of a level's values, read.
struct SourceRow {
  const double* values;
};

// One row of a level's values, being interpolated.
struct TargetRow {
  double* values;
  std::size_t width;

  void Clear() { std::fill_n(values, width, 0.0); }
  template <class Row>
  void AddWithWeight(const Row& source, double weight) {
    for (std::size_t k = 0; k < width; ++k) values[k] += weight * source.values[k];
  }
};

// The values of one refinement level, `width` doubles a row, in the form
// the refiner's templates index.
class LevelValues {
 public:
  LevelValues(std::size_t rows, std::size_t width) : data_(rows * width), width_(width) {}
  LevelValues(std::vector<double> data, std::size_t width) : data_(std::move(data)), width_(width) {}

  SourceRow operator[](Far::Index row) const { return {data_.data() + static_cast<std::size_t>(row) * width_}; }
  TargetRow operator[](Far::Index row) { return {data_.data() + static_cast<std::size_t>(row) * width_, width_}; }
  std::size_t width() const { return width_; }

 private:
  std::vector<double> data_;
  std::size_t width_;
};

// The layer's value of one map at a point, or inside one polygon at its
// point; empty when it has none of the map's dimension.
std::span<const float> valueAt(const VertexMap& map, std::uint32_t polygon, std::uint32_t point) {
  const auto dimension = static_cast<std::size_t>(map.dimension);
  if (const CornerValue* corner = map.corner(polygon, point); corner && corner->count == dimension) {
    return map.values(*corner);
  }
  const std::span<const float> values = map.point(point);
  return values.size() == dimension ? values : std::span<const float>{};
}

// Writes values and their presence (1, or 0 for none) into a row.
void putRow(double* row, std::size_t dimension, std::span<const float> values) {
  for (std::size_t k = 0; k < dimension; ++k) row[k] = values.empty() ? 0.0 : values[k];
  row[dimension] = values.empty() ? 0.0 : 1.0;
}

// The value a refined row stands for, if enough of it was present.
bool rowValue(const double* row, std::size_t dimension, std::vector<float>& value) {
  const double presence = row[dimension];
  if (!(presence >= kPresentShare)) return false;
  value.resize(dimension);
  for (std::size_t k = 0; k < dimension; ++k) value[k] = static_cast<float>(row[k] / presence);
  return true;
}

// Some of the patches as one refiner's base level: the layer's points they
// use, in order of first use, and their corners.
struct Cage {
  std::vector<std::uint32_t> patches;      // layer polygons, part after part
  std::vector<std::uint32_t> layerPoints;  // by cage vertex
  std::vector<int> cornerCounts;           // by patch
  std::vector<Far::Index> corners;         // cage vertices, patch after patch
};

bool isPatch(const PolygonRecord& polygon) { return polygon.type == GC_TYPE_PTCH && polygon.pointCount >= 3; }

// A refiner holds every level's whole topology, some hundreds of bytes a
// refined point: the patches are refined a batch of connected parts (tubes)
// at a time, each batch of about this many refined points or one part.
constexpr std::size_t kRefinedPointsABatch = std::size_t{1} << 18;

// The representative of a point's connected part, halving the path.
std::uint32_t partOf(std::vector<std::uint32_t>& parent, std::uint32_t point) {
  while (parent[point] != point) point = parent[point] = parent[parent[point]];
  return point;
}

// The patches in batches of whole connected parts, the parts in the order of
// their first patch. Checks every polygon's points on the way.
std::vector<Cage> cagesOf(const ForegroundLayer& layer, int levels) {
  const std::size_t points = layer.points().size();
  std::vector<std::uint32_t> parent(points);
  for (std::size_t p = 0; p < points; ++p) parent[p] = static_cast<std::uint32_t>(p);
  std::vector<std::uint32_t> patches;
  for (std::size_t p = 0; p < layer.polygons().size(); ++p) {
    for (std::uint32_t point : layer.pointsOf(p)) {
      if (point >= points) {
        throw ModelerError("polygon " + std::to_string(p) + " names point " + std::to_string(point) +
                           ", which the layer lacks");
      }
    }
    if (!isPatch(layer.polygons()[p])) continue;
    patches.push_back(static_cast<std::uint32_t>(p));
    const std::span<const std::uint32_t> corners = layer.pointsOf(p);
    const std::uint32_t first = partOf(parent, corners[0]);
    for (std::uint32_t point : corners.subspan(1)) parent[partOf(parent, point)] = first;
  }

  // Each part's patches, parts in order of first patch.
  std::vector<std::uint32_t> partIndex(points, kNone);  // by representative
  std::vector<std::vector<std::uint32_t>> parts;
  for (std::uint32_t patch : patches) {
    const std::uint32_t part = partOf(parent, layer.pointsOf(patch)[0]);
    if (partIndex[part] == kNone) {
      partIndex[part] = static_cast<std::uint32_t>(parts.size());
      parts.emplace_back();
    }
    parts[partIndex[part]].push_back(patch);
  }

  const std::size_t cagePointsABatch = std::max<std::size_t>(kRefinedPointsABatch >> (2 * levels), 1);
  std::vector<std::uint32_t> vertexOf(points, kNone);  // by layer point: its vertex in its cage
  std::vector<Cage> cages;
  for (const std::vector<std::uint32_t>& part : parts) {
    if (cages.empty() || cages.back().layerPoints.size() >= cagePointsABatch) cages.emplace_back();
    Cage& cage = cages.back();
    for (std::uint32_t patch : part) {
      cage.patches.push_back(patch);
      cage.cornerCounts.push_back(static_cast<int>(layer.polygons()[patch].pointCount));
      for (std::uint32_t point : layer.pointsOf(patch)) {
        if (vertexOf[point] == kNone) {
          vertexOf[point] = static_cast<std::uint32_t>(cage.layerPoints.size());
          cage.layerPoints.push_back(point);
        }
        cage.corners.push_back(static_cast<Far::Index>(vertexOf[point]));
      }
    }
  }
  return cages;
}

// A face-varying map: the distinct values of the patches' corners, per cage
// vertex, and each corner's value.
struct CornerChannel {
  std::size_t map;    // index in the layer's maps
  std::size_t width;  // of a row: the map's dimension and the presence
  std::vector<double> rows;
  std::vector<Far::Index> cornerValues;  // by patch corner
};

CornerChannel cornerChannel(const ForegroundLayer& layer, const Cage& cage, std::size_t mapIndex) {
  const VertexMap& map = layer.maps()[mapIndex];
  const auto width = static_cast<std::size_t>(map.dimension) + 1;
  CornerChannel channel{mapIndex, width, {}, {}};
  // Each cage vertex's values form a chain from its first.
  std::vector<Far::Index> firstValue(cage.layerPoints.size(), -1);
  std::vector<Far::Index> nextValue;
  std::vector<double> row(width);
  std::size_t corner = 0;
  for (std::uint32_t polygon : cage.patches) {
    for (std::uint32_t point : layer.pointsOf(polygon)) {
      putRow(row.data(), width - 1, valueAt(map, polygon, point));
      Far::Index* link = &firstValue[static_cast<std::size_t>(cage.corners[corner])];
      while (*link >= 0 &&
             std::memcmp(channel.rows.data() + static_cast<std::size_t>(*link) * width, row.data(),
                         width * sizeof(double)) != 0) {
        link = &nextValue[static_cast<std::size_t>(*link)];
      }
      Far::Index value = *link;
      if (value < 0) {
        value = *link = static_cast<Far::Index>(nextValue.size());
        nextValue.push_back(-1);
        channel.rows.insert(channel.rows.end(), row.begin(), row.end());
      }
      channel.cornerValues.push_back(value);
      ++corner;
    }
  }
  return channel;
}

// The refiner's messages of the current refinement; it reports through
// process-wide callbacks.
thread_local std::string refinerMessages;

void keepRefinerError(Far::ErrorType, const char* message) { refinerMessages += message; }
void keepRefinerWarning(const char* message) {
  if (refinerMessages.empty()) refinerMessages = message;
}

std::unique_ptr<Far::TopologyRefiner> refinerOf(const Cage& cage, const std::vector<CornerChannel>& channels) {
  std::vector<Far::TopologyDescriptor::FVarChannel> fvarChannels(channels.size());
  for (std::size_t c = 0; c < channels.size(); ++c) {
    fvarChannels[c].numValues = static_cast<int>(channels[c].rows.size() / channels[c].width);
    fvarChannels[c].valueIndices = channels[c].cornerValues.data();
  }
  Far::TopologyDescriptor descriptor;
  descriptor.numVertices = static_cast<int>(cage.layerPoints.size());
  descriptor.numFaces = static_cast<int>(cage.patches.size());
  descriptor.numVertsPerFace = cage.cornerCounts.data();
  descriptor.vertIndicesPerFace = cage.corners.data();
  descriptor.numFVarChannels = static_cast<int>(fvarChannels.size());
  descriptor.fvarChannels = fvarChannels.data();

  Sdc::Options rules;
  // Tube ends and the open foot stay open and follow smooth curves; a tree
  // has no corners worth pinning.
  rules.SetVtxBoundaryInterpolation(Sdc::Options::VTX_BOUNDARY_EDGE_ONLY);
  // Texture values stay bilinear inside each patch: the bark keeps its place
  // on the cage and the seams stay put.
  rules.SetFVarLinearInterpolation(Sdc::Options::FVAR_LINEAR_ALL);
  using Factory = Far::TopologyRefinerFactory<Far::TopologyDescriptor>;
  refinerMessages.clear();
  Far::SetErrorCallback(keepRefinerError);
  Far::SetWarningCallback(keepRefinerWarning);
  std::unique_ptr<Far::TopologyRefiner> refiner(
      Factory::Create(descriptor, Factory::Options(Sdc::SCHEME_CATMARK, rules)));
  if (!refiner) {
    throw ModelerError("the subdivision patches cannot be refined" +
                       (refinerMessages.empty() ? std::string() : ": " + refinerMessages));
  }
  return refiner;
}

// The refined patches' faces, gathered batch after batch with the refiners
// gone: four corners a face (Catmull-Clark makes quads only), the patch of
// each face, and for each face-varying map its refined values (rows of its
// dimension and the presence) and each corner's value.
struct RefinedFaces {
  std::vector<std::uint32_t> corners;                    // refined points
  std::vector<std::uint32_t> patches;                    // by face: its layer polygon
  std::vector<std::vector<double>> values;               // by channel
  std::vector<std::vector<std::uint32_t>> cornerValues;  // by channel, as corners
};

constexpr std::size_t kRefinedCorners = 4;

// Values of the cage's points carried to the last level, a level at a time.
LevelValues refinedPointValues(const Far::TopologyRefiner& refiner, LevelValues values) {
  const Far::PrimvarRefinerReal<double> primvars(refiner);
  for (int level = 1; level < refiner.GetNumLevels(); ++level) {
    LevelValues next(static_cast<std::size_t>(refiner.GetLevel(level).GetNumVertices()), values.width());
    primvars.Interpolate(level, values, next);
    values = std::move(next);
  }
  return values;
}

// Values of a face-varying channel carried to the last level.
LevelValues refinedCornerValues(const Far::TopologyRefiner& refiner, LevelValues values, int channel) {
  const Far::PrimvarRefinerReal<double> primvars(refiner);
  for (int level = 1; level < refiner.GetNumLevels(); ++level) {
    LevelValues next(static_cast<std::size_t>(refiner.GetLevel(level).GetNumFVarValues(channel)), values.width());
    primvars.InterpolateFaceVarying(level, values, next, channel);
    values = std::move(next);
  }
  return values;
}

// Refines one cage. The refined points and their point maps go straight
// into the refined layer, one kind of value at a time; the faces join the
// ones gathered for the polygons. The refiner and each level's values go as
// soon as they have served.
void refinePatches(const ForegroundLayer& layer, const Cage& cage, std::vector<CornerChannel>& channels,
                   const std::vector<std::size_t>& pointMaps, int levels, ForegroundLayer& refined,
                   const std::vector<VertexMap*>& refinedMaps, RefinedFaces& faces) {
  const std::unique_ptr<Far::TopologyRefiner> refiner = refinerOf(cage, channels);
  refiner->RefineUniform(Far::TopologyRefiner::UniformOptions(levels));
  const Far::TopologyLevel& last = refiner->GetLevel(levels);
  const std::size_t vertices = cage.layerPoints.size();
  const auto refinedPoints = static_cast<std::size_t>(last.GetNumVertices());
  const auto firstPoint = static_cast<std::uint32_t>(refined.points().size());
  {
    LevelValues positions(vertices, 3);
    for (std::size_t v = 0; v < vertices; ++v) {
      const std::array<double, 3>& position = layer.points()[cage.layerPoints[v]];
      std::copy(position.begin(), position.end(), positions[static_cast<Far::Index>(v)].values);
    }
    positions = refinedPointValues(*refiner, std::move(positions));
    for (std::size_t v = 0; v < refinedPoints; ++v) {
      const double* row = positions[static_cast<Far::Index>(v)].values;
      refined.addPoint({row[0], row[1], row[2]});
    }
  }
  std::vector<float> value;
  for (std::size_t m : pointMaps) {
    const VertexMap& map = layer.maps()[m];
    const auto dimension = static_cast<std::size_t>(map.dimension);
    LevelValues values(vertices, dimension + 1);
    for (std::size_t v = 0; v < vertices; ++v) {
      const std::span<const float> held = map.point(cage.layerPoints[v]);
      putRow(values[static_cast<Far::Index>(v)].values, dimension,
             held.size() == dimension ? held : std::span<const float>{});
    }
    values = refinedPointValues(*refiner, std::move(values));
    for (std::size_t v = 0; v < refinedPoints; ++v) {
      if (rowValue(values[static_cast<Far::Index>(v)].values, dimension, value)) {
        refined.setPointValue(*refinedMaps[m], firstPoint + static_cast<std::uint32_t>(v), value);
      }
    }
  }

  std::vector<std::uint32_t> patches = cage.patches;
  const Far::PrimvarRefinerReal<double> primvars(*refiner);
  for (int level = 1; level <= levels; ++level) {
    std::vector<std::uint32_t> next(static_cast<std::size_t>(refiner->GetLevel(level).GetNumFaces()));
    primvars.InterpolateFaceUniform(level, patches, next);
    patches = std::move(next);
  }
  faces.patches.insert(faces.patches.end(), patches.begin(), patches.end());
  const auto faceCount = static_cast<Far::Index>(last.GetNumFaces());
  for (Far::Index f = 0; f < faceCount; ++f) {
    for (Far::Index corner : last.GetFaceVertices(f)) faces.corners.push_back(firstPoint + static_cast<std::uint32_t>(corner));
  }
  faces.values.resize(channels.size());
  faces.cornerValues.resize(channels.size());
  for (std::size_t c = 0; c < channels.size(); ++c) {
    const int channel = static_cast<int>(c);
    const std::size_t width = channels[c].width;
    const auto firstValue = static_cast<std::uint32_t>(faces.values[c].size() / width);
    const LevelValues values =
        refinedCornerValues(*refiner, LevelValues(std::move(channels[c].rows), width), channel);
    const auto valueCount = static_cast<Far::Index>(last.GetNumFVarValues(channel));
    for (Far::Index v = 0; v < valueCount; ++v) {
      const double* row = values[v].values;
      faces.values[c].insert(faces.values[c].end(), row, row + width);
    }
    for (Far::Index f = 0; f < faceCount; ++f) {
      for (Far::Index cornerValue : last.GetFaceFVarValues(f, channel)) {
        faces.cornerValues[c].push_back(firstValue + static_cast<std::uint32_t>(cornerValue));
      }
    }
  }
}

}  // namespace

bool holdsPatches(const ForegroundLayer& layer) {
  return std::any_of(layer.polygons().begin(), layer.polygons().end(),
                     [](const PolygonRecord& polygon) { return polygon.type == GC_TYPE_PTCH; });
}

ForegroundLayer subdividedLayer(const ForegroundLayer& layer, int levels) {
  if (levels < 1 || levels > kMaxSubdivisionLevel) {
    throw ModelerError("subdivision level " + std::to_string(levels) + " is not between 1 and " +
                       std::to_string(kMaxSubdivisionLevel));
  }
  const std::vector<VertexMap>& maps = layer.maps();

  // Maps with per-polygon values are face-varying; the others ride on the
  // points.
  std::vector<std::size_t> cornerMaps;
  std::vector<std::size_t> pointMaps;
  for (std::size_t m = 0; m < maps.size(); ++m) (maps[m].corners().empty() ? pointMaps : cornerMaps).push_back(m);

  // The maps in the layer's order, before any value.
  ForegroundLayer refinedLayer;
  for (const VertexMap& map : maps) refinedLayer.map(map.type, map.name, map.dimension);
  std::vector<VertexMap*> refinedMaps;
  for (const VertexMap& map : maps) refinedMaps.push_back(&refinedLayer.map(map.type, map.name, map.dimension));

  RefinedFaces faces;
  for (const Cage& cage : cagesOf(layer, levels)) {
    std::vector<CornerChannel> channels;
    for (std::size_t m : cornerMaps) channels.push_back(cornerChannel(layer, cage, m));
    refinePatches(layer, cage, channels, pointMaps, levels, refinedLayer, refinedMaps, faces);
  }

  // The refined faces of each patch, in order.
  std::vector<std::uint32_t> firstFace(layer.polygons().size() + 1, 0);
  for (std::uint32_t patch : faces.patches) ++firstFace[patch + 1];
  for (std::size_t p = 0; p < layer.polygons().size(); ++p) firstFace[p + 1] += firstFace[p];
  std::vector<std::uint32_t> facesByPatch(faces.patches.size());
  {
    std::vector<std::uint32_t> next(firstFace.begin(), firstFace.end() - 1);
    for (std::size_t f = 0; f < faces.patches.size(); ++f) {
      facesByPatch[next[faces.patches[f]]++] = static_cast<std::uint32_t>(f);
    }
  }

  auto surfaceOf = [&](std::size_t polygon) {
    const std::string* surface = layer.surfaceOf(polygon);
    return surface ? std::optional<std::string_view>(*surface) : std::nullopt;
  };
  auto copyTags = [&](std::uint32_t from, std::uint32_t to) {
    for (const PolygonTag& tag : layer.tagsOf(from)) refinedLayer.setTag(to, tag.type, layer.name(tag.value));
  };

  std::vector<std::uint32_t> copyOf(layer.points().size(), kNone);
  std::vector<std::uint32_t> facePoints;
  std::vector<float> value;
  for (std::size_t p = 0; p < layer.polygons().size(); ++p) {
    const auto cagePolygon = static_cast<std::uint32_t>(p);
    if (!isPatch(layer.polygons()[p])) {
      // Carried over as it is, on its own points.
      facePoints.clear();
      for (std::uint32_t point : layer.pointsOf(p)) {
        if (copyOf[point] == kNone) {
          copyOf[point] = refinedLayer.addPoint(layer.points()[point]);
          for (std::size_t m = 0; m < maps.size(); ++m) {
            if (maps[m].hasPoint(point)) refinedLayer.setPointValue(*refinedMaps[m], copyOf[point], maps[m].point(point));
          }
        }
        facePoints.push_back(copyOf[point]);
      }
      const std::uint32_t polygon = refinedLayer.addPolygon(layer.polygons()[p].type, surfaceOf(p), facePoints);
      copyTags(cagePolygon, polygon);
      for (std::size_t m = 0; m < maps.size(); ++m) {
        for (std::uint32_t point : layer.pointsOf(p)) {
          if (const CornerValue* corner = maps[m].corner(cagePolygon, point)) {
            refinedLayer.addCornerValue(*refinedMaps[m], polygon, copyOf[point], maps[m].values(*corner));
          }
        }
      }
      continue;
    }
    for (std::uint32_t i = firstFace[p]; i < firstFace[p + 1]; ++i) {
      const std::size_t first = std::size_t{facesByPatch[i]} * kRefinedCorners;
      const std::span<const std::uint32_t> corners(faces.corners.data() + first, kRefinedCorners);
      const std::uint32_t polygon = refinedLayer.addPolygon(GC_TYPE_FACE, surfaceOf(p), corners);
      copyTags(cagePolygon, polygon);
      for (std::size_t c = 0; c < cornerMaps.size(); ++c) {
        VertexMap& map = *refinedMaps[cornerMaps[c]];
        const auto dimension = static_cast<std::size_t>(map.dimension);
        for (std::size_t k = 0; k < kRefinedCorners; ++k) {
          const double* row = faces.values[c].data() + std::size_t{faces.cornerValues[c][first + k]} * (dimension + 1);
          if (!rowValue(row, dimension, value)) continue;
          const std::uint32_t point = corners[k];
          // The first corner of a point gives the point's value; corners that
          // differ from it (across a seam) carry their own.
          if (!map.hasPoint(point)) {
            refinedLayer.setPointValue(map, point, value);
          } else if (const std::span<const float> held = map.point(point);
                     std::memcmp(held.data(), value.data(), dimension * sizeof(float)) != 0) {
            refinedLayer.addCornerValue(map, polygon, point, value);
          }
        }
      }
    }
  }
  refinedLayer.finish();
  return refinedLayer;
}

}  // namespace gc::modeler
