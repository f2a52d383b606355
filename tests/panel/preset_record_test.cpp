/*
 * Checks that writePreset and readPreset agree on one stream of fifty values, and that a load
 * refuses damaged streams and corrects out-of-range counts. The table kLayout names the field
 * expected at each position, and the helpers written and readInto carry a record into a fake
 * stream and back. Some tests walk the whole table; others overwrite a word of a valid stream or
 * cut it short, then look at the loaded field or the message. Several of them address words by
 * fixed position, so a change to the record's order touches both the table and those numbers.
 */
#include "panel/preset_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "panel/fake_panel_host.h"
#include "record/tool_instance.h"

namespace gc {
namespace {

using testing::FakePresetStream;
using testing::PresetWord;

// The record's layout, written out independently of the module: position by
// position, the field each value comes from.
struct Slot {
  // The helpers i4, b4 and fp below set exactly one of these three pointers and leave the others
  // null. The tests find a value's kind by asking which pointer is non-null.
  std::int32_t ToolInstance::*integer = nullptr;
  std::int8_t ToolInstance::*byte = nullptr;
  double ToolInstance::*real = nullptr;
};
Slot i4(std::int32_t ToolInstance::*f) { return {f, nullptr, nullptr}; }
Slot b4(std::int8_t ToolInstance::*f) { return {nullptr, f, nullptr}; }
Slot fp(double ToolInstance::*f) { return {nullptr, nullptr, f}; }

using T = ToolInstance;
// Index i describes value i + 1 of the stream: lastForkDistance sits at index 13 and is value 14.
// The first test also relies on the totals, 50 entries of which 21 are i4 or b4.
const std::vector<Slot> kLayout = {
    i4(&T::branches),          i4(&T::segments),          fp(&T::branchCrookedness),  fp(&T::reserved1),
    fp(&T::branchThickness),   fp(&T::trunkThickness),    i4(&T::reserved2),          fp(&T::treeCenter),
    fp(&T::branchBend),        fp(&T::distributionPower), i4(&T::iterations),         fp(&T::qualityShift),
    i4(&T::randomSeed),        fp(&T::lastForkDistance),  i4(&T::tipSpacingTest),     fp(&T::wgRange),
    fp(&T::wgHardness),        fp(&T::tipsJitter),        fp(&T::normalsInfluence),   i4(&T::reserved3),
    i4(&T::reserved4),         i4(&T::renderType),        i4(&T::refreshMode),        fp(&T::minAngle),
    i4(&T::optimizationPasses), b4(&T::assignRangeWeightMap), b4(&T::assignThickWeightMap), fp(&T::wgThickMax),
    i4(&T::numberOfRoots),     fp(&T::rootsGravity),      fp(&T::rootSegmentFactor),  fp(&T::rootsCrookedness),
    fp(&T::trunkCrookedness),  fp(&T::reserved5),         i4(&T::sortBranches),       i4(&T::subSegments),
    fp(&T::treeCenterVariation), fp(&T::offsetFromTrunk), i4(&T::trunks),             fp(&T::tipsThickness),
    fp(&T::twigLength),        fp(&T::twigFixedLengthValue), fp(&T::twigRange),       i4(&T::twigSegments),
    i4(&T::twigType),          i4(&T::twigFixedLength),   fp(&T::twigCoverage),       fp(&T::trunkConnectionBend),
    fp(&T::trunkBend),         i4(&T::trunkThickType),
};

// A record in which value n of the preset holds 100 + n (reals n + 0.5),
// inside every limit the load keeps, so that any misplaced value shows.
ToolInstance numberedRecord() {
  // Starting from the defaults gives the fields outside the table a defined value too.
  ToolInstance r = kDefaultToolInstance;
  for (size_t i = 0; i < kLayout.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    if (kLayout[i].integer) r.*kLayout[i].integer = 100 + n;
    // The byte flags are values 26 and 27, so they receive 126 and 127. 127 is the largest signed
    // byte; a flag placed any later in the table would wrap to a negative number.
    if (kLayout[i].byte) r.*kLayout[i].byte = static_cast<std::int8_t>(100 + n);
    // Halves of this size are exact in single precision, so they survive the trip through the
    // stream and can be compared without rounding.
    if (kLayout[i].real) r.*kLayout[i].real = n + 0.5;
  }
  // Left at 144, value 44 would come back as 9 and fail the comparison. 9 and 0.5 still differ
  // from the other numbers handed out here, which start at 101 and 3.5.
  r.twigSegments = 9;       // the twig segment count is kept at most 9
  r.lastForkDistance = 0.5;  // and the last fork distance at most 1
  return r;
}

FakePresetStream written(const ToolInstance& record) {
  FakePresetStream stream;
  writePreset(record, stream.saveState());
  return stream;
}

bool readInto(FakePresetStream& stream, ToolInstance& record, std::string& problem) {
  return readPreset(stream.loadState(), record, problem);
}

TEST(PresetRecord, WritesFiftyValuesInTheRecordsOrderAndKinds) {
  ASSERT_EQ(kLayout.size(), 50u);
  const ToolInstance record = numberedRecord();
  const FakePresetStream stream = written(record);
  ASSERT_EQ(stream.words.size(), 50u);
  int integers = 0;
  for (size_t i = 0; i < kLayout.size(); ++i) {
    SCOPED_TRACE("value " + std::to_string(i + 1));
    const PresetWord& w = stream.words[i];
    if (kLayout[i].real) {
      // The kind is asserted before std::get, which would throw on the wrong alternative instead
      // of reporting which value failed.
      ASSERT_TRUE(std::holds_alternative<float>(w));
      EXPECT_EQ(std::get<float>(w), static_cast<float>(record.*kLayout[i].real));
    } else {
      ASSERT_TRUE(std::holds_alternative<std::int32_t>(w));
      // Converting the signed byte to int keeps its sign, so this expectation also holds for
      // negative flags.
      const std::int32_t expected = kLayout[i].integer ? record.*kLayout[i].integer : record.*kLayout[i].byte;
      EXPECT_EQ(std::get<std::int32_t>(w), expected);
      ++integers;
    }
  }
  EXPECT_EQ(integers, 21);
}

TEST(PresetRecord, ByteFlagsAreWrittenSignExtended) {
  ToolInstance record = kDefaultToolInstance;
  record.assignRangeWeightMap = -1;
  record.assignThickWeightMap = -128;
  const FakePresetStream stream = written(record);
  // Words 25 and 26 are the two flags, values 26 and 27. Zero extension would have produced 255
  // and 128 here.
  EXPECT_EQ(std::get<std::int32_t>(stream.words[25]), -1);
  EXPECT_EQ(std::get<std::int32_t>(stream.words[26]), -128);
}

TEST(PresetRecord, DefaultsComeBackWithRealsRoundedToSinglePrecision) {
  FakePresetStream stream = written(kDefaultToolInstance);
  ToolInstance loaded{};
  // Set before the load as a marker: the field has no place among the fifty values, so the load
  // must leave it alone.
  loaded.trunkInfluence = 1;
  std::string problem;
  ASSERT_TRUE(readInto(stream, loaded, problem)) << problem;
  for (const Slot& s : kLayout) {
    if (s.integer) {
      EXPECT_EQ(loaded.*s.integer, kDefaultToolInstance.*s.integer);
    }
    if (s.byte) {
      EXPECT_EQ(loaded.*s.byte, kDefaultToolInstance.*s.byte);
    }
    if (s.real) {
      // The expected real takes the same route as the stored one, double to float and back to
      // double.
      EXPECT_EQ(loaded.*s.real, static_cast<double>(static_cast<float>(kDefaultToolInstance.*s.real)));
    }
  }
  EXPECT_EQ(loaded.branchThickness, static_cast<double>(0.03f));
  // Guards the line above against being trivially true: 0.03 has no exact binary form, so the
  // widened float is a different double.
  EXPECT_NE(loaded.branchThickness, 0.03);
  EXPECT_EQ(loaded.trunkInfluence, 1);  // not part of the record
}

TEST(PresetRecord, EveryValueLandsInItsOwnField) {
  const ToolInstance record = numberedRecord();
  FakePresetStream stream = written(record);
  ToolInstance loaded = kDefaultToolInstance;
  std::string problem;
  ASSERT_TRUE(readInto(stream, loaded, problem)) << problem;
  for (size_t i = 0; i < kLayout.size(); ++i) {
    SCOPED_TRACE("value " + std::to_string(i + 1));
    const Slot& s = kLayout[i];
    if (s.integer) {
      EXPECT_EQ(loaded.*s.integer, record.*s.integer);
    }
    if (s.byte) {
      EXPECT_EQ(loaded.*s.byte, record.*s.byte);
    }
    if (s.real) {
      // No cast to float is needed, unlike in the defaults test, because the numbered reals are
      // exact in single precision.
      EXPECT_EQ(loaded.*s.real, record.*s.real);
    }
  }
}

TEST(PresetRecord, EveryShortRecordIsRefusedNamingTheMissingValue) {
  const FakePresetStream full = written(kDefaultToolInstance);
  // Runs from the empty stream to 49 words. With n words present the first missing one is n + 1,
  // so an empty stream must complain about value 1 and a 49-word stream about value 50.
  for (size_t length = 0; length < full.words.size(); ++length) {
    SCOPED_TRACE("length " + std::to_string(length));
    FakePresetStream stream;
    stream.words.assign(full.words.begin(), full.words.begin() + static_cast<std::ptrdiff_t>(length));
    ToolInstance loaded = kDefaultToolInstance;
    std::string problem;
    EXPECT_FALSE(readInto(stream, loaded, problem));
    EXPECT_NE(problem.find("value " + std::to_string(length + 1) + " of 50"), std::string::npos) << problem;
  }
}

TEST(PresetRecord, AValueOfTheWrongKindIsRefused) {
  FakePresetStream stream = written(kDefaultToolInstance);
  // The int32_t is spelled out so that the variant switches to its integer alternative; the number
  // itself would be acceptable as a real.
  stream.words[2] = std::int32_t{1};  // branchCrookedness stored as an integer
  ToolInstance loaded = kDefaultToolInstance;
  std::string problem;
  EXPECT_FALSE(readInto(stream, loaded, problem));
  EXPECT_NE(problem.find("branchCrookedness"), std::string::npos) << problem;
}

TEST(PresetRecord, NonFiniteRealsAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    size_t position;  // 1-based
    float value;
    const char* field;
  };
  for (const Case c : {Case{3, nan, "branchCrookedness"}, Case{14, inf, "lastForkDistance"},
                       Case{24, -inf, "minAngle"}, Case{49, nan, "trunkBend"}}) {
    SCOPED_TRACE(c.field);
    FakePresetStream stream = written(kDefaultToolInstance);
    // Assigning a float keeps the word's kind correct, so the refusal can come only from the
    // value. Position 3, for example, is word 2.
    stream.words[c.position - 1] = c.value;
    ToolInstance loaded = kDefaultToolInstance;
    std::string problem;
    EXPECT_FALSE(readInto(stream, loaded, problem));
    EXPECT_NE(problem.find(c.field), std::string::npos) << problem;
    EXPECT_NE(problem.find("finite"), std::string::npos) << problem;
  }
}

TEST(PresetRecord, ByteFlagsKeepTheirLowByte) {
  struct Case {
    std::int32_t stored;
    std::int8_t loaded;
  };
  // 256 is 0x100, whose low byte is 0, and 257 is 0x101, giving 1. 255 is 0xFF, which reads as -1
  // in a signed byte, the same result as for a stored -1.
  for (const Case c : {Case{256, 0}, Case{257, 1}, Case{-1, -1}, Case{255, -1}, Case{0, 0}}) {
    SCOPED_TRACE(c.stored);
    FakePresetStream stream = written(kDefaultToolInstance);
    stream.words[25] = c.stored;
    stream.words[26] = c.stored;
    ToolInstance loaded = kDefaultToolInstance;
    std::string problem;
    ASSERT_TRUE(readInto(stream, loaded, problem)) << problem;
    EXPECT_EQ(loaded.assignRangeWeightMap, c.loaded);
    EXPECT_EQ(loaded.assignThickWeightMap, c.loaded);
  }
}

// Counts the build divides by, indexes with or loops over are kept inside
// the panel's limits; everything else the panel could have stored passes.
TEST(PresetRecord, CountsOutsideThePanelsLimitsAreBroughtInside) {
  struct Case {
    size_t position;  // 1-based
    PresetWord stored;
    std::int32_t ToolInstance::*integer;
    double ToolInstance::*real;
    // A double represents any 32-bit integer exactly, so one column serves both kinds of field.
    double expected;
  };
  // Rows pair a value beyond a limit with one on or inside it: twigSegments 10 becomes 9 and -1
  // becomes 0, while 0 stays. A distributionPower of 0.0 becomes the double 0.1, but a stored 0.1f
  // stays as it is, because widened it lies slightly above 0.1. For lastForkDistance just the
  // upper side is limited, so -4.0 passes.
  const Case cases[] = {
      {1, std::int32_t{0}, &T::branches, nullptr, 2},
      {1, std::int32_t{-7}, &T::branches, nullptr, 2},
      {1, std::int32_t{2}, &T::branches, nullptr, 2},
      {1, std::int32_t{100000}, &T::branches, nullptr, 100000},
      {2, std::int32_t{0}, &T::segments, nullptr, 4},
      {2, std::int32_t{30}, &T::segments, nullptr, 30},
      {11, std::int32_t{0}, &T::iterations, nullptr, 1},
      {36, std::int32_t{0}, &T::subSegments, nullptr, 1},
      {36, std::int32_t{7}, &T::subSegments, nullptr, 7},
      {29, std::int32_t{4}, &T::numberOfRoots, nullptr, 5},
      {29, std::int32_t{40}, &T::numberOfRoots, nullptr, 40},
      {44, std::int32_t{10}, &T::twigSegments, nullptr, 9},
      {44, std::int32_t{-1}, &T::twigSegments, nullptr, 0},
      {44, std::int32_t{0}, &T::twigSegments, nullptr, 0},
      {25, std::int32_t{-3}, &T::optimizationPasses, nullptr, 0},
      {39, std::int32_t{500}, &T::trunks, nullptr, 500},  // trunks above branches: the growth clamps it
      {10, 0.0f, nullptr, &T::distributionPower, 0.1},
      {10, -2.0f, nullptr, &T::distributionPower, 0.1},
      {10, 0.1f, nullptr, &T::distributionPower, static_cast<double>(0.1f)},
      {12, 0.05f, nullptr, &T::qualityShift, 0.1},
      {14, 1.7f, nullptr, &T::lastForkDistance, 1.0},
      {14, 1.0f, nullptr, &T::lastForkDistance, 1.0},
      {14, -4.0f, nullptr, &T::lastForkDistance, -4.0},
      {5, 0.0f, nullptr, &T::branchThickness, 0.0},  // the panel's thickness rule is not a load rule
      {24, -0.2f, nullptr, &T::minAngle, static_cast<double>(-0.2f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value " + std::to_string(c.position));
    FakePresetStream stream = written(kDefaultToolInstance);
    stream.words[c.position - 1] = c.stored;
    ToolInstance loaded = kDefaultToolInstance;
    std::string problem;
    // An out-of-range count is not an error: the load still succeeds, in contrast to a wrong kind
    // or a non-finite real.
    ASSERT_TRUE(readInto(stream, loaded, problem)) << problem;
    if (c.integer) {
      EXPECT_EQ(loaded.*c.integer, static_cast<std::int32_t>(c.expected));
    }
    if (c.real) {
      EXPECT_EQ(loaded.*c.real, c.expected);
    }
  }
}

}  // namespace
}  // namespace gc
