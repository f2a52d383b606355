#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "record/parameter_registry.h"

namespace gc {
namespace {

// One row of the README's parameter table: field, label, tab, default, unit, range.
using ReadmeRow = std::vector<std::string>;

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The rows of the table under "## Parameters", by field name.
std::map<std::string, ReadmeRow> readmeParameterRows() {
  std::ifstream in(std::filesystem::path(GC_SOURCE_DIR) / "README.md");
  std::map<std::string, ReadmeRow> rows;
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) inSection = line == "## Parameters";
    if (!inSection || line.rfind("| `", 0) != 0) continue;
    ReadmeRow cells;
    std::stringstream cellsText(line.substr(1));
    std::string cell;
    while (std::getline(cellsText, cell, '|')) cells.push_back(trimmed(cell));
    const std::string field = cells[0].substr(1, cells[0].size() - 2);
    EXPECT_TRUE(rows.emplace(field, cells).second) << field << " is listed twice";
  }
  return rows;
}

// The number at the start of text, reading the typographic minus as a sign.
std::optional<double> leadingNumber(std::string text) {
  const std::string minus = "\u2212";
  if (text.rfind(minus, 0) == 0) text = "-" + text.substr(minus.size());
  try {
    return std::stod(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The slider range as the README writes it, "a – b" in the panel's units.
std::optional<SliderRange> readmeRange(const std::string& range, double scale) {
  const std::string dash = " \u2013 ";
  const auto at = range.find(dash);
  if (at == std::string::npos) return std::nullopt;
  const auto low = leadingNumber(range.substr(0, at));
  const auto high = leadingNumber(range.substr(at + dash.size()));
  if (!low || !high) return std::nullopt;
  return SliderRange{static_cast<int>(*low / scale), static_cast<int>(*high / scale), 1};
}

// The README's table lists every panel parameter once, with the panel's own
// label, choice texts and slider range, so that it cannot drift from the
// registry the module reads.
TEST(ReadmeParameters, TableFollowsTheRegistry) {
  const auto rows = readmeParameterRows();
  int listed = 0;
  for (const Parameter& parameter : kParameters) {
    if (!parameter.controlId || parameter.toolState) continue;
    ++listed;
    const auto row = rows.find(parameter.name);
    ASSERT_NE(row, rows.end()) << parameter.name << " is missing from the README";
    const ReadmeRow& cells = row->second;
    ASSERT_EQ(cells.size(), 6u) << parameter.name;
    EXPECT_EQ(cells[1], parameter.label) << parameter.name;
    if (parameter.controlClass == ControlClass::kChoice) {
      std::string choices;
      for (const char* text : parameter.choices) {
        if (!text) break;
        choices += (choices.empty() ? "" : ", ") + std::string(text);
      }
      EXPECT_EQ(cells[5], choices) << parameter.name;
    } else if (parameter.range && parameter.controlClass != ControlClass::kBoolean) {
      const double scale = parameter.controlClass == ControlClass::kPercent ? 100.0 : 1.0;
      const auto range = readmeRange(cells[5], scale);
      ASSERT_TRUE(range) << parameter.name << ": no range in \"" << cells[5] << "\"";
      EXPECT_EQ(range->minimum, parameter.range->minimum) << parameter.name;
      EXPECT_EQ(range->maximum, parameter.range->maximum) << parameter.name;
    }
  }
  EXPECT_EQ(static_cast<int>(rows.size()), listed) << "the README lists a field the panel does not have";
}

}  // namespace
}  // namespace gc
