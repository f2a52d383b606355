/*
 * Drives the mesh edit operation through its table of function pointers and checks both the
 * answers and what ends up in the foreground layer. Background identifiers come from a polygon
 * scan, foreground ones from addPoint, addFace and addPolygon, and the later calls take either as
 * opaque handles. The tests that read surfaces, tag values or per-polygon values call finish on
 * the foreground first. Several tests reuse a name buffer on purpose, so that an address says
 * nothing about the text behind it.
 */
#include "modeler/mesh_edit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace gc::modeler {
namespace {

using ::testing::ElementsAre;

// Writable, in the program's own data segment.
char meshEditGlobalName[16] = "GC_range";

// One scanned polygon with its own copy of the point identifiers, so that the tests need nothing
// from the callback's info once the callback has returned.
struct Seen {
  GCPolygonID polygon;
  GCTypeCode type;
  std::vector<GCPointID> points;
};

// Collects the background polygons in scan order. The callback captures nothing, which lets it
// convert to a plain function pointer; the vector travels through the untyped data argument
// instead and is cast back inside.
std::vector<Seen> scanAll(GCMeshEditOp* op) {
  std::vector<Seen> seen;
  op->polygonScan(
      op->state,
      [](void* data, const GCPolygonInfo* info) {
        static_cast<std::vector<Seen>*>(data)->push_back(
            {info->polygon, info->type, std::vector<GCPointID>(info->points, info->points + info->pointCount)});
        // Zero lets the scan go on; a non-zero result ends it.
        return 0;
      },
      &seen, GC_LAYER_BACKGROUND);
  return seen;
}

// Two layers: a unit square at y = 2 with a point 0.1 (not a double), then a
// line and a collinear triangle.
class MeshEditTest : public ::testing::Test {
 protected:
  // Fills background_ in the body, after edit_ has been constructed over the still empty vector.
  // The scans can find these polygons only if the operation looks at the vector itself at the time
  // of the call.
  MeshEditTest() {
    BackgroundLayer square;
    square.points = {{0, 2, 0}, {0.1f, 2, 0}, {0.1f, 2, 1}, {0, 2, 1}};
    // The first edge, from point 0 to 3, runs along +z and the next along +x; their cross product
    // points along +y, the normal expected later.
    square.polygons = {{GC_TYPE_FACE, {0, 3, 2, 1}}};
    BackgroundLayer other;
    other.points = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    other.polygons = {{GC_TYPE_FACE, {0, 1}}, {GC_TYPE_PTCH, {0, 1, 2}}};
    background_ = {square, other};
  }

  // The order of these members matters: edit_ is constructed from the two layers stores and op_ is
  // taken from edit_, so each must be declared after what it uses.
  std::vector<BackgroundLayer> background_;
  ForegroundLayer foreground_;
  MeshEditOperation edit_{background_, foreground_};
  GCMeshEditOp* op_ = edit_.op();
};

TEST_F(MeshEditTest, ScansLayersInOrderWithWidenedFloatsAndNewellNormals) {
  // One polygon in the first layer plus two in the second.
  EXPECT_EQ(op_->polygonCount(op_->state, GC_LAYER_BACKGROUND), 3);
  const std::vector<Seen> seen = scanAll(op_);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].type, GC_TYPE_FACE);
  EXPECT_EQ(seen[1].points.size(), 2u);
  EXPECT_EQ(seen[2].type, GC_TYPE_PTCH);

  double p[3];
  // The square lists its points as 0, 3, 2, 1, so entry 3 is layer point 1, at (0.1f, 2, 0).
  ASSERT_EQ(op_->pointInfo(op_->state, seen[0].points[3], p), 1);
  EXPECT_EQ(p[0], static_cast<double>(0.1f));  // the stored float, not 0.1
  EXPECT_EQ(p[2], 0.0);

  double n[3];
  EXPECT_EQ(op_->polygonNormal(op_->state, seen[0].polygon, n), 1);
  EXPECT_THAT(n, ElementsAre(0.0, 1.0, 0.0));  // wound 0, 3, 2, 1: facing up
  // n still holds (0, 1, 0) from the square, so the zeros checked next show that a failed call
  // overwrites the output as well as returning 0.
  EXPECT_EQ(op_->polygonNormal(op_->state, seen[2].polygon, n), 0);  // collinear
  EXPECT_THAT(n, ElementsAre(0.0, 0.0, 0.0));

  // Different layers never share identifiers.
  EXPECT_NE(seen[0].points[0], seen[1].points[0]);
}

// The callback counts its calls and returns 1 on the second. Three polygons are there to visit, so
// a count of 2 proves that the third was not offered.
TEST_F(MeshEditTest, AScanStopsWhenTheCallbackSaysSo) {
  int visited = 0;
  op_->polygonScan(
      op_->state, [](void* data, const GCPolygonInfo*) { return ++*static_cast<int*>(data) == 2 ? 1 : 0; }, &visited,
      GC_LAYER_BACKGROUND);
  EXPECT_EQ(visited, 2);
}

TEST_F(MeshEditTest, RecordsTheForegroundInCreationOrder) {
  const double a[3] = {1, 2, 3};
  const double b[3] = {0.1, 0.2, 0.3};
  GCPointID pa = op_->addPoint(op_->state, a);
  GCPointID pb = op_->addPoint(op_->state, b);
  // The points are listed against their creation order, so the polygons must come out as 1, 0; a
  // store that sorted them would be caught.
  const GCPointID ids[] = {pb, pa};
  GCPolygonID line = op_->addFace(op_->state, nullptr, 2, ids);
  GCPolygonID patch = op_->addPolygon(op_->state, GC_TYPE_PTCH, nullptr, "GC_root", 2, ids);
  op_->polygonTag(op_->state, patch, GC_TYPE_COLR, "Blue");
  // A surface tag sets the polygon's surface and is not kept among its tags: the line was made
  // without a surface, ends up on GC_twig and has an empty tag list.
  op_->polygonTag(op_->state, line, GC_TYPE_SURF, "GC_twig");

  const float first[] = {1.0f};
  const float last[] = {0.5f};
  op_->pointVMap(op_->state, pb, GC_VMAP_WGHT, "GC_range", 1, first);
  op_->pointVMap(op_->state, pa, GC_VMAP_WGHT, "GC_range", 1, first);
  // A second value for the same point in the same map replaces the first, so pb ends with 0.5 and
  // not 1.0.
  op_->pointVMap(op_->state, pb, GC_VMAP_WGHT, "GC_range", 1, last);
  const float uv[] = {0.25f, 0.75f};
  // The value belongs to pa as used by the patch only. It is read back below as corner(1, 0):
  // polygon index first, then point index.
  op_->pointPolygonVMap(op_->state, pa, patch, GC_VMAP_TXUV, "GC_branch", 2, uv);

  foreground_.finish();
  EXPECT_THAT(foreground_.points(), ElementsAre(ElementsAre(1.0, 2.0, 3.0), ElementsAre(0.1, 0.2, 0.3)));
  ASSERT_EQ(foreground_.polygons().size(), 2u);
  EXPECT_EQ(foreground_.polygons()[0].type, GC_TYPE_FACE);
  ASSERT_NE(foreground_.surfaceOf(0), nullptr);
  EXPECT_EQ(*foreground_.surfaceOf(0), "GC_twig");
  EXPECT_THAT(foreground_.pointsOf(0), ElementsAre(1, 0));
  EXPECT_EQ(foreground_.polygons()[1].type, GC_TYPE_PTCH);
  ASSERT_NE(foreground_.surfaceOf(1), nullptr);
  EXPECT_EQ(*foreground_.surfaceOf(1), "GC_root");
  ASSERT_EQ(foreground_.tagsOf(1).size(), 1u);
  EXPECT_EQ(foreground_.tagsOf(1)[0].type, GC_TYPE_COLR);
  EXPECT_EQ(foreground_.name(foreground_.tagsOf(1)[0].value), "Blue");
  EXPECT_TRUE(foreground_.tagsOf(0).empty());

  // The maps stand in the order of their first use, the weight map before the texture map.
  ASSERT_EQ(foreground_.maps().size(), 2u);
  const VertexMap& range = foreground_.maps()[0];
  EXPECT_EQ(range.name, "GC_range");
  std::vector<std::pair<std::size_t, std::vector<float>>> rangeValues;
  // pb, which is point 1, got its value first, but the visit goes by point index and gives point 0
  // before it.
  range.forEachPoint([&](std::size_t point, std::span<const float> v) {
    rangeValues.emplace_back(point, std::vector<float>(v.begin(), v.end()));
  });
  EXPECT_THAT(rangeValues, ElementsAre(std::pair{std::size_t{0}, std::vector{1.0f}},
                                       std::pair{std::size_t{1}, std::vector{0.5f}}));
  const VertexMap& branch = foreground_.maps()[1];
  EXPECT_EQ(branch.dimension, 2);
  ASSERT_NE(branch.corner(1, 0), nullptr);
  EXPECT_THAT(branch.values(*branch.corner(1, 0)), ElementsAre(0.25f, 0.75f));

  // The foreground answers queries too.
  double p[3];
  EXPECT_EQ(op_->pointInfo(op_->state, pb, p), 1);
  // Foreground coordinates stay doubles: 0.2 comes back exactly, unlike the background's widened
  // floats.
  EXPECT_EQ(p[1], 0.2);
}

// Eight values go in under changing names and six maps must result, in order of first use. Looking
// a map up by the address of its name alone would mix up the texts that pass through one buffer,
// and would split GC_range, which arrives from three addresses.
TEST_F(MeshEditTest, AMapIsFoundByItsNameAndTypeWhereverTheToolKeepsTheName) {
  const double at[3] = {0, 0, 0};
  GCPointID point = op_->addPoint(op_->state, at);
  // One buffer holding one name, then another, then a longer and a shorter
  // one; and a name of the same text at another address.
  char name[16] = "GC_range";
  const float one[] = {1.0f};
  const float two[] = {2.0f};
  op_->pointVMap(op_->state, point, GC_VMAP_WGHT, name, 1, one);
  std::snprintf(name, sizeof name, "%s", "GC_thick");
  op_->pointVMap(op_->state, point, GC_VMAP_WGHT, name, 1, two);
  op_->pointVMap(op_->state, point, GC_VMAP_TXUV, name, 1, one);  // same text, another type
  std::snprintf(name, sizeof name, "%s", "GC_thickest");
  // GC_thickest begins with GC_thick, and GC_thi below is a beginning of both. Comparing only as
  // many characters as the shorter name has would put these values into the wrong map.
  op_->pointVMap(op_->state, point, GC_VMAP_WGHT, name, 1, one);
  std::snprintf(name, sizeof name, "%s", "GC_thi");
  op_->pointVMap(op_->state, point, GC_VMAP_WGHT, name, 1, one);
  const std::string again = "GC_range";
  // Finds the first map again from a new address and sets its value to 2; the global buffer then
  // sets it back to 1, which is the value expected at the end.
  op_->pointVMap(op_->state, point, GC_VMAP_WGHT, again.c_str(), 1, two);
  // A name in the program's own writable data, changed between values.
  std::snprintf(meshEditGlobalName, sizeof meshEditGlobalName, "%s", "GC_range");
  op_->pointVMap(op_->state, point, GC_VMAP_WGHT, meshEditGlobalName, 1, one);
  std::snprintf(meshEditGlobalName, sizeof meshEditGlobalName, "%s", "GC_bend");
  // Same address as the call before, other text: this has to open a new map and leave GC_range at
  // 1.
  op_->pointVMap(op_->state, point, GC_VMAP_WGHT, meshEditGlobalName, 1, two);

  std::vector<std::pair<std::string, float>> maps;
  for (const VertexMap& map : foreground_.maps()) maps.emplace_back(map.name, map.point(0)[0]);
  EXPECT_THAT(maps, ElementsAre(std::pair{std::string("GC_range"), 1.0f}, std::pair{std::string("GC_thick"), 2.0f},
                                std::pair{std::string("GC_thick"), 1.0f}, std::pair{std::string("GC_thickest"), 1.0f},
                                std::pair{std::string("GC_thi"), 1.0f}, std::pair{std::string("GC_bend"), 2.0f}));
  EXPECT_EQ(foreground_.maps()[2].type, GC_VMAP_TXUV);
}

TEST_F(MeshEditTest, SurfacesAndTagValuesAreFoundByTheirTextWhereverTheToolKeepsThem) {
  const double at[3] = {0, 0, 0};
  const GCPointID one[] = {op_->addPoint(op_->state, at)};
  char name[16] = "GC_trunk";
  const GCPolygonID trunk = op_->addFace(op_->state, name, 1, one);
  std::snprintf(name, sizeof name, "%s", "GC_twig");
  const GCPolygonID twig = op_->addFace(op_->state, name, 1, one);
  // The same text serves as a surface name and as a colour value, and must read back properly in
  // both roles.
  op_->polygonTag(op_->state, twig, GC_TYPE_COLR, name);
  std::snprintf(name, sizeof name, "%s", "Brown");
  op_->polygonTag(op_->state, trunk, GC_TYPE_COLR, name);
  // Moves the first face from GC_trunk to GC_twig, this time from a literal and not the buffer, so
  // both faces must end on the same surface.
  op_->polygonTag(op_->state, trunk, GC_TYPE_SURF, "GC_twig");

  foreground_.finish();
  ASSERT_EQ(foreground_.polygons().size(), 2u);
  EXPECT_EQ(*foreground_.surfaceOf(0), "GC_twig");
  EXPECT_EQ(*foreground_.surfaceOf(1), "GC_twig");
  // Compares the stored surface references, not their texts: equal names from different addresses
  // must give the same reference.
  EXPECT_EQ(foreground_.polygons()[0].surface, foreground_.polygons()[1].surface) << "one interned name";
  EXPECT_EQ(foreground_.name(foreground_.tagsOf(0)[0].value), "Brown");
  EXPECT_EQ(foreground_.name(foreground_.tagsOf(1)[0].value), "GC_twig");
}

// Offers identifiers of the wrong layer, kind or range to each adder. A refused face comes back as
// null; for the map and tag calls the refusal shows in the foreground, which must hold no maps or
// tags at the end.
TEST_F(MeshEditTest, RefusesIdentifiersItDidNotHandOut) {
  const double a[3] = {1, 2, 3};
  GCPointID point = op_->addPoint(op_->state, a);
  const std::vector<Seen> seen = scanAll(op_);
  GCPointID background = seen[0].points[0];
  // The second layer's first point: of the kind and index of a foreground
  // point but for its layer.
  GCPointID backgroundOfLayer1 = seen[1].points[0];
  const GCPointID withBackground[] = {point, background};
  const GCPointID withLayer1[] = {point, backgroundOfLayer1};
  const GCPointID withNull[] = {point, nullptr};
  EXPECT_EQ(op_->addFace(op_->state, nullptr, 2, withBackground), nullptr);
  EXPECT_EQ(op_->addFace(op_->state, nullptr, 2, withLayer1), nullptr);
  EXPECT_EQ(op_->addFace(op_->state, nullptr, 2, withNull), nullptr);
  // A count of zero is refused although the array holds a valid point.
  EXPECT_EQ(op_->addFace(op_->state, nullptr, 0, withNull), nullptr);
  const GCPointID one[] = {point};
  // The one valid face here, with a single point. It supplies a real polygon identifier for the
  // calls below and is the only polygon counted at the end.
  GCPolygonID polygon = op_->addFace(op_->state, nullptr, 1, one);
  // A polygon where a point belongs, and a point one past the last.
  const GCPointID withPolygon[] = {point, polygon};
  // Has to be tried while the foreground holds just one point: the second point, added further
  // down, could make this identifier a valid one.
  const GCPointID pastTheLast[] = {reinterpret_cast<GCPointID>(reinterpret_cast<std::uintptr_t>(point) + 1)};
  EXPECT_EQ(op_->addFace(op_->state, nullptr, 2, withPolygon), nullptr);
  EXPECT_EQ(op_->addFace(op_->state, nullptr, 1, pastTheLast), nullptr);
  GCPointID other = op_->addPoint(op_->state, a);
  const float v[] = {1.0f};
  // The point is a valid foreground point, but it was added after the polygon and is not among its
  // points, so it can carry no value there.
  op_->pointPolygonVMap(op_->state, other, polygon, GC_VMAP_WGHT, "GC_thick", 1, v);  // not a corner
  op_->pointPolygonVMap(op_->state, polygon, point, GC_VMAP_WGHT, "GC_thick", 1, v);  // swapped
  // Background points can be read through pointInfo but take no map values.
  op_->pointVMap(op_->state, background, GC_VMAP_WGHT, "GC_thick", 1, v);
  op_->pointVMap(op_->state, polygon, GC_VMAP_WGHT, "GC_thick", 1, v);
  op_->polygonTag(op_->state, reinterpret_cast<GCPolygonID>(std::uintptr_t{12345}), GC_TYPE_COLR, "Blue");
  op_->polygonTag(op_->state, point, GC_TYPE_COLR, "Blue");
  op_->polygonTag(op_->state, seen[0].polygon, GC_TYPE_COLR, "Blue");
  double p[3];
  EXPECT_EQ(op_->pointInfo(op_->state, nullptr, p), 0);
  // Only the valid one-point face is there, so the refused calls left no half-made polygon behind.
  EXPECT_EQ(foreground_.polygons().size(), 1u);
  EXPECT_TRUE(foreground_.maps().empty());
  EXPECT_TRUE(foreground_.tags().empty());
}

}  // namespace
}  // namespace gc::modeler
