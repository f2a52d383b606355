/*
 * Checks how one control edit changes the tool record: which field it reaches, how the given value
 * is corrected, which regeneration level it marks and whether it asks for a rebuild. Most tests
 * walk a table of control ids and call editParameter through small typed helpers. The rearmed flag
 * belongs to the module and not to the record, so SetUp resets both, and loops call it again to
 * keep one row from affecting the next.
 */
#include "record/parameter_edit.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/plugin_interface.h"
#include "record/regeneration_level.h"

namespace gc {
namespace {

// Every edit starts from the defaults with the module's rearmed flag cleared.
class ParameterEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    instance = kDefaultToolInstance;
    // Any mark clears the flag. Level 0 is used because the default level is already 0, so the
    // record stays as it was.
    markChange(instance, 0);
  }

  // Byte controls are also edited through a 32-bit value; editParameter narrows it.
  int setInteger(unsigned long id, std::int32_t value) { return editParameter(instance, id, &value); }
  int setReal(unsigned long id, double value) { return editParameter(instance, id, &value); }

  // Sets the control to the value it already holds, so that no set rule
  // interferes with what the edit marks.
  int setUnchanged(unsigned long id) {
    // The width of the read must follow the field's kind. Reading a one-byte flag as 32 bits would
    // take in the bytes beside it, so the byte is read alone and then widened.
    switch (parameterKind(id)) {
      case ParameterKind::kReal:
        return setReal(id, *static_cast<double*>(parameterAddress(instance, id)));
      case ParameterKind::kByte:
        return setInteger(id, *static_cast<std::int8_t*>(parameterAddress(instance, id)));
      // Meant for integer controls. An id without a field has a null address, so it must not be
      // passed here.
      default:
        return setInteger(id, *static_cast<std::int32_t*>(parameterAddress(instance, id)));
    }
  }

  ToolInstance instance{};
};

struct IntegerRuleCase {
  unsigned long id;
  // A pointer to member lets one loop check a different field for each row.
  std::int32_t ToolInstance::*field;
  std::int32_t given;
  std::int32_t stored;
};

// Pairs of rows sit on either side of a limit where there is one: twigSegments turns 12 into 9 but
// keeps 9, and has no lower limit at -3. Trunks are limited by the branches, which are 150 by
// default, so 151 becomes 150.
TEST_F(ParameterEditTest, IntegerSetRules) {
  const IntegerRuleCase cases[] = {
      {32770, &ToolInstance::branches, 1, 2},
      {32770, &ToolInstance::branches, 2, 2},
      {32770, &ToolInstance::branches, 3000, 3000},  // the range hint is no limit
      {32771, &ToolInstance::segments, 3, 4},
      {32771, &ToolInstance::segments, 30, 30},
      {32784, &ToolInstance::iterations, 0, 1},
      {32794, &ToolInstance::optimizationPasses, -1, 0},
      {32801, &ToolInstance::numberOfRoots, 3, 5},
      {32813, &ToolInstance::subSegments, 0, 1},
      {32821, &ToolInstance::twigSegments, 12, 9},
      {32821, &ToolInstance::twigSegments, 9, 9},
      {32821, &ToolInstance::twigSegments, -3, -3},
      {32816, &ToolInstance::trunks, 150, 150},
      {32816, &ToolInstance::trunks, 151, 150},
      {32786, &ToolInstance::randomSeed, -1000, -1000},
      {32823, &ToolInstance::twigType, kTwigSide, kTwigSide},
      {32829, &ToolInstance::trunkInfluence, kInfluenceOn, kInfluenceOn},
  };
  for (const IntegerRuleCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "control " << c.id << " given " << c.given);
    // Without this reset rows would leak into each other. The row that stores 3000 branches would
    // let 151 trunks through unclamped, and dirty would still be 1 from the row before.
    SetUp();
    EXPECT_EQ(setInteger(c.id, c.given), GC_PANEL_SET_REFRESH);
    EXPECT_EQ(instance.*c.field, c.stored);
    EXPECT_EQ(instance.dirty, 1);
  }
}

struct RealRuleCase {
  unsigned long id;
  double ToolInstance::*field;
  double given;
  double stored;
};

// The corrections differ by field. A thickness of zero becomes 0.001, and -0.0 does too because it
// compares equal to zero, while -0.02 is kept. A minAngle of -0.2 loses its sign, and
// lastForkDistance is capped at 1.0 but not limited at -0.5.
TEST_F(ParameterEditTest, RealSetRules) {
  const RealRuleCase cases[] = {
      {32775, &ToolInstance::branchThickness, 0.0, 0.001},
      {32775, &ToolInstance::branchThickness, -0.0, 0.001},
      {32775, &ToolInstance::branchThickness, -0.02, -0.02},
      {32793, &ToolInstance::minAngle, -0.2, 0.2},
      {32793, &ToolInstance::minAngle, 0.3, 0.3},
      {32788, &ToolInstance::lastForkDistance, 1.5, 1.0},
      {32788, &ToolInstance::lastForkDistance, 1.0, 1.0},
      {32788, &ToolInstance::lastForkDistance, -0.5, -0.5},
      {32783, &ToolInstance::distributionPower, 0.05, 0.1},
      {32783, &ToolInstance::distributionPower, 0.1, 0.1},
      {32785, &ToolInstance::qualityShift, 0.0, 0.1},
      {32785, &ToolInstance::qualityShift, 7.5, 7.5},
      {32777, &ToolInstance::treeCenter, -1.25, -1.25},
      {32779, &ToolInstance::tipsJitter, 0.0, 0.0},
  };
  for (const RealRuleCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "control " << c.id << " given " << c.given);
    SetUp();
    EXPECT_EQ(setReal(c.id, c.given), GC_PANEL_SET_REFRESH);
    // Exact comparison is intended: a value within the rules must arrive unchanged, not merely
    // close.
    EXPECT_EQ(instance.*c.field, c.stored);
    EXPECT_EQ(instance.dirty, 1);
  }
}

// The clamp belongs to the trunks edit alone: 10 trunks with 5 branches are stored as 5. Code that
// reads the record therefore cannot assume that trunks is at most branches.
TEST_F(ParameterEditTest, TrunksClampToBranchesAtTheTimeOfTheEdit) {
  setInteger(32770, 5);
  setInteger(32816, 10);
  EXPECT_EQ(instance.trunks, 5);

  // Lowering the branches later leaves the trunks alone.
  setInteger(32770, 3);
  EXPECT_EQ(instance.branches, 3);
  EXPECT_EQ(instance.trunks, 5);
}

TEST_F(ParameterEditTest, WeightMapFlagsKeepOnlyTheLowByte) {
  const struct {
    std::int32_t given;
    std::int8_t stored;
  } cases[] = {{0, 0}, {1, 1}, {256, 0}, {257, 1}, {-1, -1}};
  // Narrowing keeps eight bits, read as signed: 257 is 0x101 and gives 1, and -1 has the low byte
  // 0xFF and stays -1. So a flag can hold values other than 0 and 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(setInteger(32795, c.given), GC_PANEL_SET_REFRESH);
    EXPECT_EQ(instance.assignRangeWeightMap, c.stored);
    EXPECT_EQ(setInteger(32796, c.given), GC_PANEL_SET_REFRESH);
    EXPECT_EQ(instance.assignThickWeightMap, c.stored);
  }
  // Each box writes its own byte only.
  setInteger(32795, 0);
  setInteger(32796, 1);
  EXPECT_EQ(instance.assignRangeWeightMap, 0);
  EXPECT_EQ(instance.assignThickWeightMap, 1);
}

// Every control with its field and the level an edit of it marks (-1: none).
struct ControlCase {
  unsigned long id;
  // A byte offset, since the fields have several types and one pointer-to-member type could not
  // cover them all.
  std::size_t offset;
  ParameterKind kind;
  int level;
};

#define GC_FIELD(name) offsetof(ToolInstance, name)
// Written out apart from the code under test, so a control wired to the wrong field or level shows
// up here. The hidden control 32791 is left out because it cannot be edited. A new editable
// control needs a row to be covered by the loops below.
constexpr ControlCase kEveryControl[] = {
    {32770, GC_FIELD(branches), ParameterKind::kInteger, 0},
    {32771, GC_FIELD(segments), ParameterKind::kInteger, 1},
    {32772, GC_FIELD(branchCrookedness), ParameterKind::kReal, 1},
    {32775, GC_FIELD(branchThickness), ParameterKind::kReal, 2},
    {32776, GC_FIELD(trunkThickness), ParameterKind::kReal, 2},
    {32777, GC_FIELD(treeCenter), ParameterKind::kReal, 1},
    {32778, GC_FIELD(branchBend), ParameterKind::kReal, 1},
    {32783, GC_FIELD(distributionPower), ParameterKind::kReal, 0},
    {32784, GC_FIELD(iterations), ParameterKind::kInteger, 0},
    {32785, GC_FIELD(qualityShift), ParameterKind::kReal, 1},
    {32786, GC_FIELD(randomSeed), ParameterKind::kInteger, 0},
    {32788, GC_FIELD(lastForkDistance), ParameterKind::kReal, 1},
    {32781, GC_FIELD(wgRange), ParameterKind::kReal, 2},
    {32782, GC_FIELD(wgHardness), ParameterKind::kReal, 2},
    {32779, GC_FIELD(tipsJitter), ParameterKind::kReal, 0},
    {32780, GC_FIELD(normalsInfluence), ParameterKind::kReal, 1},
    {32792, GC_FIELD(renderType), ParameterKind::kInteger, 2},
    {32800, GC_FIELD(refreshMode), ParameterKind::kInteger, -1},
    {32793, GC_FIELD(minAngle), ParameterKind::kReal, 2},
    {32794, GC_FIELD(optimizationPasses), ParameterKind::kInteger, 2},
    {32795, GC_FIELD(assignRangeWeightMap), ParameterKind::kByte, 2},
    {32796, GC_FIELD(assignThickWeightMap), ParameterKind::kByte, 2},
    {32797, GC_FIELD(wgThickMax), ParameterKind::kReal, 2},
    {32801, GC_FIELD(numberOfRoots), ParameterKind::kInteger, 2},
    {32802, GC_FIELD(rootsGravity), ParameterKind::kReal, 2},
    {32804, GC_FIELD(rootsCrookedness), ParameterKind::kReal, 2},
    {32805, GC_FIELD(trunkCrookedness), ParameterKind::kReal, 1},
    {32811, GC_FIELD(sortBranches), ParameterKind::kInteger, 0},
    {32813, GC_FIELD(subSegments), ParameterKind::kInteger, 1},
    {32814, GC_FIELD(treeCenterVariation), ParameterKind::kReal, 1},
    {32815, GC_FIELD(offsetFromTrunk), ParameterKind::kReal, 0},
    {32816, GC_FIELD(trunks), ParameterKind::kInteger, 0},
    {32817, GC_FIELD(tipsThickness), ParameterKind::kReal, 2},
    {32818, GC_FIELD(twigRange), ParameterKind::kReal, 2},
    {32819, GC_FIELD(twigCoverage), ParameterKind::kReal, 2},
    {32820, GC_FIELD(twigLength), ParameterKind::kReal, 2},
    {32821, GC_FIELD(twigSegments), ParameterKind::kInteger, 2},
    {32822, GC_FIELD(twigFixedLength), ParameterKind::kInteger, 2},
    {32823, GC_FIELD(twigType), ParameterKind::kInteger, 2},
    {32824, GC_FIELD(twigFixedLengthValue), ParameterKind::kReal, 2},
    {32826, GC_FIELD(trunkConnectionBend), ParameterKind::kReal, 1},
    {32827, GC_FIELD(trunkBend), ParameterKind::kReal, 1},
    {32828, GC_FIELD(trunkThickType), ParameterKind::kInteger, 1},
    {32829, GC_FIELD(trunkInfluence), ParameterKind::kInteger, 1},
};
#undef GC_FIELD

TEST_F(ParameterEditTest, EveryControlReachesItsField) {
  for (const ControlCase& c : kEveryControl) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(parameterKind(c.id), c.kind);
    // Comparing addresses catches a mix-up between two fields of the same type, even when they
    // hold equal values.
    EXPECT_EQ(parameterAddress(instance, c.id), reinterpret_cast<char*>(&instance) + c.offset);
  }
  // The hidden control is not in the table but still has a kind and an address, so that its value
  // can be read.
  EXPECT_EQ(parameterKind(32791), ParameterKind::kInteger);
  EXPECT_EQ(parameterAddress(instance, 32791), &instance.active);
}

TEST_F(ParameterEditTest, EveryControlMarksItsLevelAfterABuild) {
  for (const ControlCase& c : kEveryControl) {
    SCOPED_TRACE(c.id);
    // Several starting levels are needed to tell replacing from merging. After a rearm, a level 2
    // edit must turn 0 into 2, where taking the smaller of the two would leave 0.
    for (const int before : {0, 1, 2}) {
      SetUp();
      instance.regenLevel = static_cast<std::int8_t>(before);
      rearmLevel();
      EXPECT_EQ(setUnchanged(c.id), GC_PANEL_SET_REFRESH);
      EXPECT_EQ(instance.regenLevel, c.level < 0 ? before : c.level);
      // The mark uses the flag up. An edit of refreshMode marks nothing, so there the flag must
      // survive along with the old level.
      EXPECT_EQ(levelRearmed(), c.level < 0);
    }
  }
}

TEST_F(ParameterEditTest, RebuildIsRequestedInRealTimeOnlyExceptForRefreshAndRenderType) {
  for (const ControlCase& c : kEveryControl) {
    SCOPED_TRACE(c.id);
    SetUp();
    instance.refreshMode = kRefreshManual;
    // For 32800 this picks "Manual" while already in manual mode, because the helper writes back
    // the current value.
    setUnchanged(c.id);
    // Picking "Manual" again and any "Render Type" edit ask for one rebuild.
    const bool asksAnyway = c.id == 32800 || c.id == 32792;
    EXPECT_EQ(instance.testState, asksAnyway ? 1 : 0);

    // Starts over so that testState is 0 again; a request from the manual half would otherwise
    // hide a missing one here.
    SetUp();
    instance.refreshMode = kRefreshRealTime;
    setUnchanged(c.id);
    EXPECT_EQ(instance.testState, 1);
  }
}

// Three of the four transitions ask for a rebuild. Only leaving real time for manual does not, and
// even that one stores the new mode and sets dirty.
TEST_F(ParameterEditTest, RefreshModeChanges) {
  const struct {
    std::int32_t before;
    std::int32_t picked;
    std::int32_t testState;
  } cases[] = {
      {kRefreshManual, kRefreshManual, 1},
      {kRefreshManual, kRefreshRealTime, 1},
      {kRefreshRealTime, kRefreshRealTime, 1},
      {kRefreshRealTime, kRefreshManual, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.before << " -> " << c.picked);
    SetUp();
    instance.refreshMode = c.before;
    EXPECT_EQ(setInteger(32800, c.picked), GC_PANEL_SET_REFRESH);
    EXPECT_EQ(instance.refreshMode, c.picked);
    EXPECT_EQ(instance.testState, c.testState);
    EXPECT_EQ(instance.dirty, 1);
  }
}

// SetUp leaves the default manual mode in place, so the request seen here comes from the "Render
// Type" rule and not from live updating.
TEST_F(ParameterEditTest, RenderTypeEditInManualModeRebuildsAtLevelTwo) {
  instance.regenLevel = 1;
  EXPECT_EQ(setInteger(32792, kRenderPolygonal), GC_PANEL_SET_REFRESH);
  EXPECT_EQ(instance.renderType, kRenderPolygonal);
  EXPECT_EQ(instance.testState, 1);
  EXPECT_EQ(instance.regenLevel, 1);  // not rearmed: level 2 does not raise it
}

TEST_F(ParameterEditTest, ButtonsHiddenAndUnknownIdsChangeNothing) {
  // These settings make a stray effect visible: a write of 0 would clear active, a live rebuild
  // request would set testState to 1, and a mark would clear the rearmed flag.
  instance.active = 1;
  instance.refreshMode = kRefreshRealTime;
  rearmLevel();
  ToolInstance before;
  // Copied as raw bytes because memcmp below also compares padding, which a plain assignment need
  // not preserve.
  std::memcpy(&before, &instance, sizeof instance);

  for (const unsigned long id : {32769ul, 32798ul, 32799ul, 32791ul, 0ul, 32773ul, 32806ul, 32807ul, 99999ul}) {
    SCOPED_TRACE(id);
    const std::int32_t zero = 0;
    EXPECT_EQ(editParameter(instance, id, &zero), GC_PANEL_SET_UNCHANGED);
    EXPECT_EQ(std::memcmp(&before, &instance, sizeof instance), 0);
    EXPECT_TRUE(levelRearmed());
    // The hidden control refuses the edit like the others but does have an address and a kind, so
    // only the remaining ids are expected to have neither.
    if (id != 32791) {
      EXPECT_EQ(parameterAddress(instance, id), nullptr);
      EXPECT_EQ(parameterKind(id), ParameterKind::kNone);
    }
  }
}

// A null value must be turned away before anything is read or marked: branches keeps its default
// of 150 and dirty stays 0.
TEST_F(ParameterEditTest, NullValueChangesNothing) {
  EXPECT_EQ(editParameter(instance, 32770, nullptr), GC_PANEL_SET_UNCHANGED);
  EXPECT_EQ(instance.branches, 150);
  EXPECT_EQ(instance.dirty, 0);
}

}  // namespace
}  // namespace gc
