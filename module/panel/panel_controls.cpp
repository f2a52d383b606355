#include "panel/panel_controls.h"

#include <array>

#include "record/parameter_registry.h"

namespace gc {

namespace {

struct Button {
  unsigned long id;
  const char* label;
};

constexpr Button kButtons[] = {{kAboutButton, "About"}, {kPresetsButton, "Presets"}, {kAddPresetButton, "Add Preset"}};

// The panel's own order; every other word of a control comes from the
// parameter registry.
constexpr std::array<unsigned long, kPanelControlCount> kPanelOrder{
    kAboutButton,
    kRefreshControl,
    kBranchesControl,
    kSegmentsControl,
    kSubSegmentsControl,
    kLastForkDistanceControl,
    kTipsJitterControl,
    kNormalsInfluenceControl,
    kTreeCenterControl,
    kTreeCenterVariationControl,
    kBranchCrookednessControl,
    kBranchThicknessControl,
    kTrunkThicknessControl,
    kOffsetFromTrunkControl,
    kQualityShiftControl,
    kBranchBendControl,
    kWgRangeControl,
    kWgHardnessControl,
    kDistributionPowerControl,
    kIterationsControl,
    kRandomSeedControl,
    kOptimizationPassesControl,
    kMinAngleControl,
    kRenderTypeControl,
    kPresetsButton,
    kAddPresetButton,
    kAssignRangeWeightMapControl,
    kAssignThickWeightMapControl,
    kWgThickMaxControl,
    kNumberOfRootsControl,
    kRootsGravityControl,
    kRootsCrookednessControl,
    kTrunkCrookednessControl,
    kHiddenControl,
    kSortBranchesControl,
    kTrunksControl,
    kTipsThicknessControl,
    kTwigRangeControl,
    kTwigCoverageControl,
    kTwigLengthControl,
    kTwigSegmentsControl,
    kTwigFixedLengthControl,
    kTwigTypeControl,
    kTwigFixedLengthValueControl,
    kTrunkConnectionBendControl,
    kTrunkBendControl,
    kTrunkThickTypeControl,
    kTrunkInfluenceControl,
};

constexpr const Button* buttonOf(unsigned long id) {
  for (const Button& button : kButtons) {
    if (button.id == id) return &button;
  }
  return nullptr;
}

// Every button and every control of the registry stands once in the panel order.
constexpr bool panelOrderIsComplete() {
  int controls = static_cast<int>(std::size(kButtons));
  for (const Parameter& parameter : kParameters) controls += parameter.controlId != 0 ? 1 : 0;
  if (controls != kPanelControlCount) return false;
  for (std::size_t i = 0; i < kPanelOrder.size(); ++i) {
    if (!buttonOf(kPanelOrder[i]) && !parameterOfControl(kPanelOrder[i])) return false;
    for (std::size_t j = i + 1; j < kPanelOrder.size(); ++j) {
      if (kPanelOrder[i] == kPanelOrder[j]) return false;
    }
  }
  return true;
}
static_assert(panelOrderIsComplete());

constexpr std::array<GCPanelControl, kPanelControlCount + 1> makeControls() {
  std::array<GCPanelControl, kPanelControlCount + 1> list{};
  for (std::size_t i = 0; i < kPanelOrder.size(); ++i) {
    const unsigned long id = kPanelOrder[i];
    if (const Button* button = buttonOf(id)) {
      list[i] = {id, button->label, "vButton"};
    } else {
      const Parameter& parameter = *parameterOfControl(id);
      list[i] = {id, parameter.label, controlClassName(parameter.controlClass)};
    }
  }
  return list;
}

// Choice values cross the panel as integers.
constexpr std::array<GCPanelDataDesc, kPanelControlCount + 1> makeDescription() {
  std::array<GCPanelDataDesc, kPanelControlCount + 1> list{};
  for (std::size_t i = 0; i < kPanelOrder.size(); ++i) {
    const unsigned long id = kPanelOrder[i];
    if (const Button* button = buttonOf(id)) {
      list[i] = {id, button->label, "vButton"};
    } else {
      const Parameter& parameter = *parameterOfControl(id);
      const ControlClass dataClass =
          parameter.controlClass == ControlClass::kChoice ? ControlClass::kInteger : parameter.controlClass;
      list[i] = {id, parameter.valueName ? parameter.valueName : parameter.label, controlClassName(dataClass)};
    }
  }
  return list;
}

constexpr auto kControlList = makeControls();
constexpr auto kDescriptionList = makeDescription();

}  // namespace

const GCPanelControl* panelControls() { return kControlList.data(); }

const GCPanelDataDesc* panelDescription() { return kDescriptionList.data(); }

}  // namespace gc
