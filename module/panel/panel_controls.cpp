#include "panel/panel_controls.h"

#include <array>
#include <string_view>

namespace gc {

namespace {

// One control: its ID, label and class, and the name of its value where it
// differs from the label.
struct ControlEntry {
  unsigned long id;
  const char* label;
  const char* controlClass;
  const char* valueName;
};

constexpr std::array<ControlEntry, kPanelControlCount> kControls{{
    {kAboutButton, "About", "vButton", nullptr},
    {kRefreshControl, "Refresh", "iPopChoice", nullptr},
    {kBranchesControl, "Branches", "integer", nullptr},
    {kSegmentsControl, "Segments", "integer", nullptr},
    {kSubSegmentsControl, "Sub Segments", "integer", nullptr},
    {kLastForkDistanceControl, "Last fork distance", "percent", nullptr},
    {kTipsJitterControl, "Branch tip jitter", "distance", "Tips jitter"},
    {kNormalsInfluenceControl, "Normals influence", "percent", nullptr},
    {kTreeCenterControl, "Tree center", "percent", nullptr},
    {kTreeCenterVariationControl, "Tree center variation", "percent", nullptr},
    {kBranchCrookednessControl, "Branch crookedness", "angle", nullptr},
    {kBranchThicknessControl, "Branch thickness", "distance", nullptr},
    {kTrunkThicknessControl, "Trunk thickness", "distance", nullptr},
    {kOffsetFromTrunkControl, "Offset from trunk", "percent", nullptr},
    {kQualityShiftControl, "Quality shift", "float", nullptr},
    {kBranchBendControl, "Branch bend", "float", nullptr},
    {kWgRangeControl, "WG range", "percent", nullptr},
    {kWgHardnessControl, "WG hardness", "percent", nullptr},
    {kDistributionPowerControl, "Distribution power", "float", nullptr},
    {kIterationsControl, "Iterations", "integer", nullptr},
    {kRandomSeedControl, "Random seed", "integer", nullptr},
    {kOptimizationPassesControl, "Optimization passes", "integer", nullptr},
    {kMinAngleControl, "Min angle", "angle", nullptr},
    {kRenderTypeControl, "Render Type", "iPopChoice", nullptr},
    {kPresetsButton, "Presets", "vButton", nullptr},
    {kAddPresetButton, "Add Preset", "vButton", nullptr},
    {kAssignRangeWeightMapControl, "Assign Range Weight Map", "iBoolean", nullptr},
    {kAssignThickWeightMapControl, "Assign Thick Weight Map", "iBoolean", nullptr},
    {kWgThickMaxControl, "WG Thick max", "percent", nullptr},
    {kNumberOfRootsControl, "Number of roots", "integer", nullptr},
    {kRootsGravityControl, "Roots Gravity", "float", nullptr},
    {kRootsCrookednessControl, "Roots Crookedness", "angle", nullptr},
    {kTrunkCrookednessControl, "Trunk crookedness", "angle", nullptr},
    {kHiddenControl, "--hidden--", "integer", nullptr},
    {kSortBranchesControl, "Sort branches", "iBoolean", nullptr},
    {kTrunksControl, "Trunks", "integer", nullptr},
    {kTipsThicknessControl, "Tips thickness", "distance", nullptr},
    {kTwigRangeControl, "Range", "percent", nullptr},
    {kTwigCoverageControl, "Coverage", "percent", nullptr},
    {kTwigLengthControl, "Length", "percent", nullptr},
    {kTwigSegmentsControl, "Segments", "integer", nullptr},
    {kTwigFixedLengthControl, "Fixed length", "iBoolean", nullptr},
    {kTwigTypeControl, "Type", "iPopChoice", nullptr},
    {kTwigFixedLengthValueControl, "Fixed length", "distance", nullptr},
    {kTrunkConnectionBendControl, "Trunk connection bend", "float", nullptr},
    {kTrunkBendControl, "Trunk bend", "float", nullptr},
    {kTrunkThickTypeControl, "Trunk thick type", "iPopChoice", nullptr},
    {kTrunkInfluenceControl, "Trunk influence", "iPopChoice", nullptr},
}};

constexpr std::array<GCPanelControl, kPanelControlCount + 1> makeControls() {
  std::array<GCPanelControl, kPanelControlCount + 1> list{};
  for (int i = 0; i < kPanelControlCount; ++i) {
    const ControlEntry& c = kControls[static_cast<size_t>(i)];
    list[static_cast<size_t>(i)] = {c.id, c.label, c.controlClass};
  }
  return list;
}

constexpr std::array<GCPanelDataDesc, kPanelControlCount + 1> makeDescription() {
  std::array<GCPanelDataDesc, kPanelControlCount + 1> list{};
  for (int i = 0; i < kPanelControlCount; ++i) {
    const ControlEntry& c = kControls[static_cast<size_t>(i)];
    const bool choice = std::string_view(c.controlClass) == "iPopChoice";
    list[static_cast<size_t>(i)] = {c.id, c.valueName ? c.valueName : c.label, choice ? "integer" : c.controlClass};
  }
  return list;
}

constexpr auto kControlList = makeControls();
constexpr auto kDescriptionList = makeDescription();

}  // namespace

const GCPanelControl* panelControls() { return kControlList.data(); }

const GCPanelDataDesc* panelDescription() { return kDescriptionList.data(); }

}  // namespace gc
