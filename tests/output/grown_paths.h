#pragma once

// Grown branch records read from a reference case's paths.json, so that the
// output stages can be checked against the reference layers on their own.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "growth/branch_record.h"
#include "support/reference_case.h"

namespace gc::testing {

inline Vec3 vec3From(const nlohmann::json& v) { return {v.at(0).get<double>(), v.at(1).get<double>(), v.at(2).get<double>()}; }

// The records of paths.json in array order, each path rebuilt from its tip
// with every sideBranch index turned back into a reference to its record.
inline GrownBranches loadGrownPaths(const std::filesystem::path& file) {
  const nlohmann::json dump = readJsonFile(file);
  const nlohmann::json& records = dump.at("records");
  GrownBranches grown;
  grown.count = static_cast<int>(records.size());
  grown.records = std::make_unique<BranchRecord[]>(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const nlohmann::json& r = records[i];
    BranchRecord& record = grown.records[i];
    record.freeStanding = r.at("freeStanding").get<bool>();
    record.attached = r.at("attached").get<bool>();
    record.crown = r.at("crown").get<std::int32_t>();
    record.segmentsGrown = r.at("segmentsGrown").get<std::int32_t>();
    record.step = r.at("step").get<double>();
    record.thickness = r.at("thickness").get<double>();
    record.centreFraction = r.at("centreFraction").get<double>();
    record.tipNormal = vec3From(r.at("tipNormal"));
    record.direction = vec3From(r.at("direction"));
    PathLink* link = &record.head;
    for (const nlohmann::json& n : r.at("path")) {
      auto node = std::make_unique<PathNode>();
      node->position = vec3From(n.at("position"));
      node->direction = vec3From(n.at("direction"));
      node->thickness = n.at("thickness").get<double>();
      node->stepIndex = n.at("stepIndex").get<std::int32_t>();
      node->joinCount = n.at("joinCount").get<std::int32_t>();
      const nlohmann::json& side = n.at("sideBranch");
      if (!side.is_null()) {
        const auto index = side.get<std::size_t>();
        if (index >= records.size()) throw std::runtime_error(file.string() + ": sideBranch index out of range");
        node->sideBranch = &grown.records[index];
      }
      record.tail = node.get();
      *link = std::move(node);
      link = &(*link)->next;
    }
  }
  return grown;
}

}  // namespace gc::testing
