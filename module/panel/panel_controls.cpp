/*
 * Builds, at compile time, the two lists that describe the panel to the host. Both are filled by
 * walking one id order and looking up each id's words, from the button table for a button and from
 * the parameter registry otherwise, so entry i of one list speaks of the same control as entry i
 * of the other. A static assertion stops the build when the order, the button table and the
 * registry no longer agree.
 */
#include "panel/panel_controls.h"

#include <array>
#include <iterator>

#include "record/parameter_registry.h"

namespace gc {

namespace {

// Buttons have no row in the registry, so their ids and labels are kept here.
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

// The index in kButtons of the button id, or -1.
constexpr int buttonIndex(unsigned long id) {
  for (std::size_t i = 0; i < std::size(kButtons); ++i) {
    if (kButtons[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

// Every button and every control of the registry stands once in the panel order.
constexpr bool panelOrderIsComplete() {
  // The sum is the number of known ids: 3 buttons and 45 registry rows with a non-zero controlId
  // give 48. With 48 entries that are all known and all different, none can be missing, so the
  // loops below need not search for absent ids.
  int controls = static_cast<int>(std::size(kButtons));
  for (const Parameter& parameter : kParameters) controls += parameter.controlId != 0 ? 1 : 0;
  if (controls != kPanelControlCount) return false;
  for (std::size_t i = 0; i < kPanelOrder.size(); ++i) {
    if (buttonIndex(kPanelOrder[i]) < 0 && parameterIndex(kPanelOrder[i]) < 0) return false;
    for (std::size_t j = i + 1; j < kPanelOrder.size(); ++j) {
      if (kPanelOrder[i] == kPanelOrder[j]) return false;
    }
  }
  return true;
}
static_assert(panelOrderIsComplete());

// The panel's words for one control: its label, its class, and the name and
// data type of its value (choice values cross the panel as integers).
struct ControlWords {
  const char* label;
  const char* controlClass;
  const char* valueName;
  const char* dataType;
};

// The id must be a button's or a registry control's; for any other, the index -1 would be cast to
// a huge subscript. The order check above guarantees this for the ids in kPanelOrder.
constexpr ControlWords wordsOf(unsigned long id) {
  if (const int button = buttonIndex(id); button >= 0) {
    const char* label = kButtons[static_cast<std::size_t>(button)].label;
    return {label, "vButton", label, "vButton"};
  }
  const Parameter& parameter = kParameters[static_cast<std::size_t>(parameterIndex(id))];
  const ControlClass dataClass =
      parameter.controlClass == ControlClass::kChoice ? ControlClass::kInteger : parameter.controlClass;
  // A parameter without a value name of its own is described under its label.
  return {parameter.label, controlClassName(parameter.controlClass),
          parameter.valueName ? parameter.valueName : parameter.label, controlClassName(dataClass)};
}

constexpr std::array<GCPanelControl, kPanelControlCount + 1> makeControls() {
  // One entry more than the panel order, all zeroed at the start; the loop leaves the last one
  // untouched, and that is the end mark.
  std::array<GCPanelControl, kPanelControlCount + 1> list{};
  for (std::size_t i = 0; i < kPanelOrder.size(); ++i) {
    const ControlWords words = wordsOf(kPanelOrder[i]);
    list[i] = {kPanelOrder[i], words.label, words.controlClass};
  }
  return list;
}

constexpr std::array<GCPanelDataDesc, kPanelControlCount + 1> makeDescription() {
  std::array<GCPanelDataDesc, kPanelControlCount + 1> list{};
  for (std::size_t i = 0; i < kPanelOrder.size(); ++i) {
    const ControlWords words = wordsOf(kPanelOrder[i]);
    list[i] = {kPanelOrder[i], words.valueName, words.dataType};
  }
  return list;
}

// Being constants with static storage, both lists can be handed out as bare pointers that stay
// valid while the module is loaded.
constexpr auto kControlList = makeControls();
constexpr auto kDescriptionList = makeDescription();

}  // namespace

const GCPanelControl* panelControls() { return kControlList.data(); }

const GCPanelDataDesc* panelDescription() { return kDescriptionList.data(); }

}  // namespace gc
