#pragma once

// The round sample crown rewritten vertex by vertex: moved or turned copies
// of one crown, for the placement options.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "command_run.h"

namespace gc::cli::testing {

// A vertex line rewritten from x, y and z as the file spells them.
using VertexChange = std::function<std::string(const std::string&, const std::string&, const std::string&)>;

// The round sample with each vertex line rewritten by change.
inline std::string roundCrown(const VertexChange& change) {
  std::istringstream in(readFile(std::filesystem::path(GC_SOURCE_DIR) / "samples" / "round.obj"));
  std::string text;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string statement, x, y, z;
    words >> statement >> x >> y >> z;
    text += (statement == "v" ? change(x, y, z) : line) + '\n';
  }
  return text;
}

inline std::string negated(const std::string& number) {
  return number[0] == '-' ? number.substr(1) : "-" + number;
}

inline std::string shifted(const std::string& number, double by) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.9g", std::stod(number) + by);
  return buffer;
}

// The crown as it is, moved 11 m along x and −4 m along z, and modelled Z-up
// (the quarter turn (x, y, z) → (x, −z, y), exact).
inline std::string asIs(const std::string& x, const std::string& y, const std::string& z) {
  return "v " + x + " " + y + " " + z;
}
inline std::string movedAway(const std::string& x, const std::string& y, const std::string& z) {
  return "v " + shifted(x, 11.0) + " " + y + " " + shifted(z, -4.0);
}
inline std::string zUp(const std::string& x, const std::string& y, const std::string& z) {
  return "v " + x + " " + negated(z) + " " + y;
}

}  // namespace gc::cli::testing
