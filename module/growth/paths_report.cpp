/*
 * Builds the report by appending to one string, from the document down through records and nodes
 * to vectors and single numbers. The start and length of the record array are handed down to every
 * node, so that a side branch pointer can be written as an index.
 */
#include "growth/paths_report.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string_view>

namespace gc {

namespace {

// Takes digits and exponent from to_chars and places the point itself: 1234.5 arrives as
// 1.2345e+03, becomes the digits 12345 with exponent 3, and leaves as 1234.5 again.
void appendDouble(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The shortest digits that read back as the same double, in scientific form.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  // The sign goes out first, so that digits[0] is a digit below; negative zero keeps its sign and
  // becomes -0.0.
  if (text.front() == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  const size_t e = text.find('e');
  std::string digits(text.substr(0, e));
  // A single digit, as in 5e+00, comes without a point.
  if (digits.size() > 1) digits.erase(1, 1);  // drop the point
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());

  // 1e16 is written as 1e+16 and 0.00001 as 1e-05.
  if (exponent < -4 || exponent >= 16) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += exponent < 0 ? "e-" : "e+";
    const int magnitude = std::abs(exponent);
    // Pads the exponent to at least two digits.
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
    return;
  }
  // 0.00012 has the digits 12 and exponent −4, so three zeros follow the point.
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
    return;
  }
  // The number of digits before the point. 1200 has the digits 12 and exponent 3, so whole is 4
  // and two zeros are filled in before the .0.
  const size_t whole = static_cast<size_t>(exponent) + 1;
  if (digits.size() <= whole) {
    out += digits;
    out.append(whole - digits.size(), '0');
    out += ".0";
  } else {
    out.append(digits, 0, whole);
    out += '.';
    out.append(digits, whole);
  }
}

void appendVec3(std::string& out, const Vec3& v) {
  out += '[';
  appendDouble(out, v.x);
  out += ", ";
  appendDouble(out, v.y);
  out += ", ";
  appendDouble(out, v.z);
  out += ']';
}

void appendBool(std::string& out, bool value) { out += value ? "true" : "false"; }

void appendNode(std::string& out, const PathNode& node, const BranchRecord* first, size_t count) {
  out += "{\"position\": ";
  appendVec3(out, node.position);
  out += ", \"direction\": ";
  appendVec3(out, node.direction);
  out += ", \"thickness\": ";
  appendDouble(out, node.thickness);
  out += ", \"stepIndex\": " + std::to_string(node.stepIndex);
  out += ", \"joinCount\": " + std::to_string(node.joinCount);
  out += ", \"sideBranch\": ";
  const BranchRecord* side = node.sideBranch;
  // std::less orders any two pointers consistently, also when side points outside the array, where
  // the built-in < promises nothing.
  const std::less<const BranchRecord*> before;
  if (side && !before(side, first) && before(side, first + count)) {
    out += std::to_string(side - first);
  } else {
    out += "null";
  }
  out += '}';
}

void appendRecord(std::string& out, const BranchRecord& record, const BranchRecord* first, size_t count) {
  out += "{\"freeStanding\": ";
  appendBool(out, record.freeStanding);
  out += ", \"attached\": ";
  appendBool(out, record.attached);
  out += ", \"crown\": " + std::to_string(record.crown);
  out += ", \"segmentsGrown\": " + std::to_string(record.segmentsGrown);
  out += ", \"step\": ";
  appendDouble(out, record.step);
  out += ", \"thickness\": ";
  appendDouble(out, record.thickness);
  out += ", \"centreFraction\": ";
  appendDouble(out, record.centreFraction);
  out += ", \"tipNormal\": ";
  appendVec3(out, record.tipNormal);
  out += ", \"direction\": ";
  appendVec3(out, record.direction);
  out += ", \"path\": [";
  // Follows the owning links from the tip; a record without a head gives an empty path array.
  for (const PathNode* node = record.head.get(); node; node = node->next.get()) {
    if (node != record.head.get()) out += ", ";
    appendNode(out, *node, first, count);
  }
  out += "]}";
}

}  // namespace

std::string pathsReport(const GrownBranches& branches, double backgroundTop, std::uint32_t generatorState) {
  std::string out = "{\"backgroundTop\": ";
  appendDouble(out, backgroundTop);
  out += ", \"stateAfterGrowth\": " + std::to_string(generatorState);
  out += ", \"records\": [";
  // A missing array or a negative count gives an empty records list.
  const size_t count = branches.records ? static_cast<size_t>(std::max(branches.count, 0)) : 0;
  const BranchRecord* first = branches.records.get();
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    appendRecord(out, first[i], first, count);
  }
  out += "]}";
  return out;
}

}  // namespace gc
