/*
 * Compares the default record with a second, hand-written list of values and checks that the
 * registry's rows follow the same order. Each case pairs a field pointer with its expected number
 * and is matched to the registry row at the same index, so a changed default or a moved row has to
 * be changed here as well.
 */
#include "record/parameter_registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <variant>

namespace gc {
namespace {

// The defaults, written out independently of the registry, so that moving or
// editing a row cannot change one unnoticed.
TEST(ParameterRegistry, DefaultRecordHoldsEveryFieldsDefault) {
  using T = ToolInstance;
  struct Case {
    FieldPointer field;
    // One double serves the integer, byte, enumerator and real fields alike, since it holds these
    // small whole numbers exactly.
    double expected;
  };
  const Case cases[] = {
      {&T::branches, 150},          {&T::segments, 8},
      {&T::branchCrookedness, 0.2}, {&T::reserved1, 0.6},
      {&T::branchThickness, 0.03},  {&T::trunkThickness, 0.03},
      {&T::reserved2, 2},           {&T::treeCenter, 0.4},
      {&T::branchBend, 0.1},        {&T::distributionPower, 0.8},
      {&T::iterations, 10},         {&T::qualityShift, 2.0},
      {&T::randomSeed, 30},         {&T::lastForkDistance, 0.0},
      {&T::tipSpacingTest, 0},      {&T::wgRange, 0.5},
      {&T::wgHardness, 0.1},        {&T::tipsJitter, 0.1},
      {&T::normalsInfluence, 0.5},  {&T::reserved3, 0},
      {&T::reserved4, 0},           {&T::renderType, kRenderSkeleton},
      {&T::regenLevel, 0},          {&T::refreshMode, kRefreshManual},
      {&T::minAngle, 0.1},          {&T::optimizationPasses, 3},
      {&T::assignRangeWeightMap, 1}, {&T::assignThickWeightMap, 1},
      {&T::wgThickMax, 1.0},        {&T::numberOfRoots, 5},
      {&T::rootsGravity, 0.23},     {&T::rootSegmentFactor, 0.5},
      {&T::rootsCrookedness, 0.4},  {&T::trunkCrookedness, 0.3},
      {&T::sortBranches, 0},        {&T::reserved5, 0.1},
      {&T::subSegments, 2},         {&T::treeCenterVariation, 0.1},
      {&T::offsetFromTrunk, 0.1},   {&T::trunks, 1},
      {&T::tipsThickness, 0.005},   {&T::twigRange, 0.4},
      {&T::twigCoverage, 0.5},      {&T::twigLength, 2.5},
      {&T::twigSegments, 2},        {&T::twigFixedLength, 1},
      {&T::twigType, kTwigOff},     {&T::twigFixedLengthValue, 0.25},
      {&T::trunkConnectionBend, 0.1}, {&T::trunkBend, 0.9},
      {&T::trunkThickType, kTrunkThick}, {&T::trunkInfluence, kInfluenceFade},
      {&T::testState, 0},           {&T::active, 0},
      {&T::dirty, 0},               {&T::sourcePolygonCount, 0},
      {&T::backgroundTop, 0.0},
  };
  // Must come before the loop, which indexes both arrays with one counter. It also fails when a
  // field is added to the registry without a default being listed here.
  ASSERT_EQ(std::size(cases), kParameters.size());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(kParameters[i].name);
    // Equal only if both variants hold the same member type and point to the same member, so two
    // swapped fields are caught even when their defaults are equal, such as branchThickness and
    // trunkThickness.
    EXPECT_EQ(kParameters[i].field, cases[i].field) << "the registry's rows are not in the record's order";
    // The generic lambda is instantiated for each member type the variant can hold and reads that
    // member from the default record.
    std::visit([&](auto member) { EXPECT_EQ(static_cast<double>(kDefaultToolInstance.*member), cases[i].expected); },
               cases[i].field);
  }
}

}  // namespace
}  // namespace gc
