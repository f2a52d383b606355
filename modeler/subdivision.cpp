#include "modeler/subdivision.h"

#include <opensubdiv/far/primvarRefiner.h>
#include <opensubdiv/far/topologyDescriptor.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "modeler/modeler_error.h"

namespace gc::modeler {

namespace {

namespace Far = OpenSubdiv::Far;
namespace Sdc = OpenSubdiv::Sdc;

constexpr std::uint32_t kNoPoint = 0xFFFFFFFFu;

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

// The patches as the refiner's base level: the layer's points they use, in
// order of first use, and their corners.
struct Cage {
  std::vector<std::uint32_t> patches;      // layer polygons
  std::vector<std::uint32_t> layerPoints;  // by cage vertex
  std::vector<std::uint32_t> vertexOf;     // by layer point: its cage vertex, or kNoPoint
  std::vector<int> cornerCounts;           // by patch
  std::vector<Far::Index> corners;         // cage vertices, patch after patch
};

bool isPatch(const PolygonRecord& polygon) { return polygon.type == GC_TYPE_PTCH && polygon.pointCount >= 3; }

Cage cageOf(const ForegroundLayer& layer) {
  Cage cage;
  cage.vertexOf.assign(layer.points().size(), kNoPoint);
  for (std::size_t p = 0; p < layer.polygons().size(); ++p) {
    for (std::uint32_t point : layer.pointsOf(p)) {
      if (point >= layer.points().size()) {
        throw ModelerError("polygon " + std::to_string(p) + " names point " + std::to_string(point) +
                           ", which the layer lacks");
      }
    }
    if (!isPatch(layer.polygons()[p])) continue;
    cage.patches.push_back(static_cast<std::uint32_t>(p));
    cage.cornerCounts.push_back(static_cast<int>(layer.polygons()[p].pointCount));
    for (std::uint32_t point : layer.pointsOf(p)) {
      if (cage.vertexOf[point] == kNoPoint) {
        cage.vertexOf[point] = static_cast<std::uint32_t>(cage.layerPoints.size());
        cage.layerPoints.push_back(point);
      }
      cage.corners.push_back(static_cast<Far::Index>(cage.vertexOf[point]));
    }
  }
  return cage;
}

// Where each vertex-interpolated map sits in a vertex row, after the
// position: its values, then its presence.
struct PointMapColumn {
  std::size_t map;  // index in the layer's maps
  std::size_t offset;
};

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
  const Cage cage = cageOf(layer);
  const std::vector<VertexMap>& maps = layer.maps();

  // Maps with per-polygon values are face-varying; the others ride on the
  // points, after the position.
  std::vector<CornerChannel> channels;
  std::vector<PointMapColumn> columns;
  std::size_t vertexWidth = 3;
  for (std::size_t m = 0; m < maps.size(); ++m) {
    if (!maps[m].corners().empty()) {
      channels.push_back(cornerChannel(layer, cage, m));
    } else {
      columns.push_back({m, vertexWidth});
      vertexWidth += static_cast<std::size_t>(maps[m].dimension) + 1;
    }
  }

  std::unique_ptr<Far::TopologyRefiner> refiner;
  if (!cage.patches.empty()) {
    refiner = refinerOf(cage, channels);
    refiner->RefineUniform(Far::TopologyRefiner::UniformOptions(levels));
  }
  const int lastLevel = refiner ? levels : 0;

  // The cage's values, then each level's from the one before.
  LevelValues vertices(cage.layerPoints.size(), vertexWidth);
  for (std::size_t v = 0; v < cage.layerPoints.size(); ++v) {
    const std::uint32_t point = cage.layerPoints[v];
    double* row = vertices[static_cast<Far::Index>(v)].values;
    std::copy(layer.points()[point].begin(), layer.points()[point].end(), row);
    for (const PointMapColumn& column : columns) {
      const VertexMap& map = maps[column.map];
      const std::span<const float> values = map.point(point);
      putRow(row + column.offset, static_cast<std::size_t>(map.dimension),
             values.size() == static_cast<std::size_t>(map.dimension) ? values : std::span<const float>{});
    }
  }
  std::vector<LevelValues> cornerValues;
  for (CornerChannel& channel : channels) cornerValues.emplace_back(std::move(channel.rows), channel.width);
  std::vector<std::uint32_t> facePatches = cage.patches;
  if (refiner) {
    const Far::PrimvarRefinerReal<double> primvars(*refiner);
    for (int level = 1; level <= lastLevel; ++level) {
      const Far::TopologyLevel& refined = refiner->GetLevel(level);
      LevelValues nextVertices(static_cast<std::size_t>(refined.GetNumVertices()), vertexWidth);
      primvars.Interpolate(level, vertices, nextVertices);
      vertices = std::move(nextVertices);
      for (std::size_t c = 0; c < channels.size(); ++c) {
        const int channel = static_cast<int>(c);
        LevelValues next(static_cast<std::size_t>(refined.GetNumFVarValues(channel)), cornerValues[c].width());
        primvars.InterpolateFaceVarying(level, cornerValues[c], next, channel);
        cornerValues[c] = std::move(next);
      }
      std::vector<std::uint32_t> nextPatches(static_cast<std::size_t>(refined.GetNumFaces()));
      primvars.InterpolateFaceUniform(level, facePatches, nextPatches);
      facePatches = std::move(nextPatches);
    }
  }

  ForegroundLayer refinedLayer;
  for (const VertexMap& map : maps) refinedLayer.map(map.type, map.name, map.dimension);
  std::vector<VertexMap*> refinedMaps;
  for (const VertexMap& map : maps) refinedMaps.push_back(&refinedLayer.map(map.type, map.name, map.dimension));

  std::vector<float> value;
  const std::size_t refinedPoints = refiner ? static_cast<std::size_t>(refiner->GetLevel(lastLevel).GetNumVertices()) : 0;
  for (std::size_t v = 0; v < refinedPoints; ++v) {
    const double* row = vertices[static_cast<Far::Index>(v)].values;
    const auto point = refinedLayer.addPoint({row[0], row[1], row[2]});
    for (const PointMapColumn& column : columns) {
      if (rowValue(row + column.offset, static_cast<std::size_t>(maps[column.map].dimension), value)) {
        refinedLayer.setPointValue(*refinedMaps[column.map], point, value);
      }
    }
  }

  // The refined faces of each patch, in order.
  std::vector<std::uint32_t> firstFace(layer.polygons().size() + 1, 0);
  for (std::uint32_t patch : facePatches) ++firstFace[patch + 1];
  for (std::size_t p = 0; p < layer.polygons().size(); ++p) firstFace[p + 1] += firstFace[p];
  std::vector<std::uint32_t> facesByPatch(facePatches.size());
  {
    std::vector<std::uint32_t> next(firstFace.begin(), firstFace.end() - 1);
    for (std::size_t f = 0; f < facePatches.size(); ++f) facesByPatch[next[facePatches[f]]++] = static_cast<std::uint32_t>(f);
  }

  auto surfaceOf = [&](std::size_t polygon) {
    const std::string* surface = layer.surfaceOf(polygon);
    return surface ? std::optional<std::string_view>(*surface) : std::nullopt;
  };
  auto copyTags = [&](std::uint32_t from, std::uint32_t to) {
    for (const PolygonTag& tag : layer.tagsOf(from)) refinedLayer.setTag(to, tag.type, layer.name(tag.value));
  };

  std::vector<std::uint32_t> copyOf(layer.points().size(), kNoPoint);
  std::vector<std::uint32_t> facePoints;
  for (std::size_t p = 0; p < layer.polygons().size(); ++p) {
    const auto cagePolygon = static_cast<std::uint32_t>(p);
    if (!isPatch(layer.polygons()[p])) {
      // Carried over as it is, on its own points.
      facePoints.clear();
      for (std::uint32_t point : layer.pointsOf(p)) {
        if (copyOf[point] == kNoPoint) {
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
    const Far::TopologyLevel& last = refiner->GetLevel(lastLevel);
    for (std::uint32_t i = firstFace[p]; i < firstFace[p + 1]; ++i) {
      const auto face = static_cast<Far::Index>(facesByPatch[i]);
      const Far::ConstIndexArray corners = last.GetFaceVertices(face);
      facePoints.assign(corners.begin(), corners.end());
      const std::uint32_t polygon = refinedLayer.addPolygon(GC_TYPE_FACE, surfaceOf(p), facePoints);
      copyTags(cagePolygon, polygon);
      for (std::size_t c = 0; c < channels.size(); ++c) {
        VertexMap& map = *refinedMaps[channels[c].map];
        const auto dimension = static_cast<std::size_t>(map.dimension);
        const Far::ConstIndexArray values = last.GetFaceFVarValues(face, static_cast<int>(c));
        for (int k = 0; k < corners.size(); ++k) {
          if (!rowValue(cornerValues[c][values[k]].values, dimension, value)) continue;
          const auto point = static_cast<std::uint32_t>(corners[k]);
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
