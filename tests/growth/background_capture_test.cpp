// Capture of the usable background polygons into the module's records.

#include "growth/background_capture.h"

#include <gtest/gtest.h>

#include "growth_test_support.h"

namespace gc::testing {
namespace {

using BackgroundCapture = GrowthTest;

// A triangle, a two-point polygon, a patch and a square, in that order.
void mixedBackground(FakeMesh& mesh) {
  // 0.1 and 1.3 have no exact float form, so a position that passed through the host's floats
  // differs from the double literal.
  const int a = mesh.addBackgroundPoint(0, 1, 0);
  const int b = mesh.addBackgroundPoint(1, 1, 0);
  const int c = mesh.addBackgroundPoint(0.1, 1.3, -1);
  const int d = mesh.addBackgroundPoint(1, 1, -1);
  mesh.addBackgroundPolygon({a, b, c});
  // The two unusable polygons stand between the usable ones, so a capture that skips them must
  // also close the gap in its records.
  mesh.addBackgroundPolygon({a, b});
  mesh.addBackgroundPolygon({a, b, d, c}, GC_TYPE_PTCH);
  mesh.addBackgroundPolygon({a, b, d, c});
}

// The square is the fourth polygon added but must land in record 1, directly after the triangle.
TEST_F(BackgroundCapture, CopiesOnlyFacesOfThreeOrMorePoints) {
  FakeMesh mesh;
  mixedBackground(mesh);
  ASSERT_EQ(usablePolygonCount(mesh), 2);
  host::MeshEdit edit(mesh.op());
  capturePolygons(lastGrowth.polygons, 2, edit);

  const CapturedPolygons& captured = lastGrowth.polygons;
  ASSERT_TRUE(captured.records);
  ASSERT_EQ(captured.count, 2);
  const SourcePolygon& triangle = captured.records[0];
  EXPECT_EQ(triangle.vertexCount, 3);
  // Positions come widened from the host's floats.
  EXPECT_EQ(triangle.vertices[2], (Vec3{0.1f, 1.3f, -1.0f}));
  double normal[3];
  // Asking the host for the normal by the captured id checks the id along with the normal: a wrong
  // id would fetch another polygon's normal.
  mesh.op()->polygonNormal(mesh.op()->state, triangle.polygonId, normal);
  EXPECT_EQ(triangle.normal, (Vec3{normal[0], normal[1], normal[2]}));
  const SourcePolygon& square = captured.records[1];
  EXPECT_EQ(square.vertexCount, 4);
  // The square runs a, b, d, c, so its last vertex is c; this shows that vertices keep the
  // polygon's order, not the order in which points were added.
  EXPECT_EQ(square.vertices[3], (Vec3{0.1f, 1.3f, -1.0f}));
  EXPECT_NE(square.polygonId, triangle.polygonId);
}

TEST_F(BackgroundCapture, NeverFillsPastTheCountedRecords) {
  // The host reports more usable polygons than were counted before.
  FakeMesh mesh;
  mixedBackground(mesh);
  host::MeshEdit edit(mesh.op());
  // Room for one record while two polygons are usable: the capture must stop at the count, or it
  // would write past the end of the array.
  capturePolygons(lastGrowth.polygons, 1, edit);
  ASSERT_EQ(lastGrowth.polygons.count, 1);
  EXPECT_EQ(lastGrowth.polygons.records[0].vertexCount, 3);
}

TEST_F(BackgroundCapture, FewerPolygonsThanCountedLeaveEmptyRecords) {
  FakeMesh mesh;
  mixedBackground(mesh);
  host::MeshEdit edit(mesh.op());
  // Two usable polygons for three records. The count stays 3, so code that walks the records must
  // expect a trailing one with no vertices and a null vertex array.
  capturePolygons(lastGrowth.polygons, 3, edit);
  ASSERT_EQ(lastGrowth.polygons.count, 3);
  const SourcePolygon& unfilled = lastGrowth.polygons.records[2];
  EXPECT_EQ(unfilled.vertexCount, 0);
  EXPECT_FALSE(unfilled.vertices);
  EXPECT_EQ(unfilled.normal, Vec3{});
}

TEST_F(BackgroundCapture, ASecondCaptureReplacesTheFirstAndReleaseLeavesNone) {
  FakeMesh first;
  mixedBackground(first);
  host::MeshEdit firstEdit(first.op());
  capturePolygons(lastGrowth.polygons, 2, firstEdit);

  FakeMesh second;
  const int a = second.addBackgroundPoint(0, 5, 0);
  const int b = second.addBackgroundPoint(1, 5, 0);
  const int c = second.addBackgroundPoint(0, 5, -1);
  second.addBackgroundPolygon({a, b, c});
  host::MeshEdit secondEdit(second.op());
  // No release comes between the captures: the second one itself has to drop the two old records
  // and set the count to 1.
  capturePolygons(lastGrowth.polygons, 1, secondEdit);
  ASSERT_EQ(lastGrowth.polygons.count, 1);
  // Every point of the first mesh has y below 5, so this value can only come from the second one.
  EXPECT_EQ(lastGrowth.polygons.records[0].vertices[0].y, 5.0);

  // Release resets the count together with the records, so a later loop over the count does not
  // touch a null array.
  releasePolygons(lastGrowth.polygons);
  EXPECT_FALSE(lastGrowth.polygons.records);
  EXPECT_EQ(lastGrowth.polygons.count, 0);
  releasePolygons(lastGrowth.polygons);  // harmless with nothing captured
  EXPECT_FALSE(lastGrowth.polygons.records);
}

TEST_F(BackgroundCapture, ANonPositiveCountCapturesNothing) {
  FakeMesh mesh;
  mixedBackground(mesh);
  host::MeshEdit edit(mesh.op());
  capturePolygons(lastGrowth.polygons, 0, edit);
  EXPECT_FALSE(lastGrowth.polygons.records);
  // A negative count must be turned away before it sizes an array, since converted to an unsigned
  // size it would be enormous.
  capturePolygons(lastGrowth.polygons, -1, edit);
  EXPECT_FALSE(lastGrowth.polygons.records);
}

}  // namespace
}  // namespace gc::testing
