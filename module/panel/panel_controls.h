#pragma once

#include "host/plugin_interface.h"

namespace gc {

// Control IDs of the tool panel, and the IDs its hints use for the tab set
// and the groups.
enum PanelControlId : unsigned long {
  kAboutButton = 32769,
  kBranchesControl = 32770,
  kSegmentsControl = 32771,
  kBranchCrookednessControl = 32772,
  kBranchThicknessControl = 32775,
  kTrunkThicknessControl = 32776,
  kTreeCenterControl = 32777,
  kBranchBendControl = 32778,
  kTipsJitterControl = 32779,
  kNormalsInfluenceControl = 32780,
  kWgRangeControl = 32781,
  kWgHardnessControl = 32782,
  kDistributionPowerControl = 32783,
  kIterationsControl = 32784,
  kQualityShiftControl = 32785,
  kRandomSeedControl = 32786,
  kLastForkDistanceControl = 32788,
  kHiddenControl = 32791,
  kRenderTypeControl = 32792,
  kMinAngleControl = 32793,
  kOptimizationPassesControl = 32794,
  kAssignRangeWeightMapControl = 32795,
  kAssignThickWeightMapControl = 32796,
  kWgThickMaxControl = 32797,
  kPresetsButton = 32798,
  kAddPresetButton = 32799,
  kRefreshControl = 32800,
  kNumberOfRootsControl = 32801,
  kRootsGravityControl = 32802,
  kRootsCrookednessControl = 32804,
  kTrunkCrookednessControl = 32805,
  kTabSet = 32806,
  kTreeGroup = 32807,
  kAdvancedGroup = 32808,
  kSortBranchesControl = 32811,
  kSubSegmentsControl = 32813,
  kTreeCenterVariationControl = 32814,
  kOffsetFromTrunkControl = 32815,
  kTrunksControl = 32816,
  kTipsThicknessControl = 32817,
  kTwigRangeControl = 32818,
  kTwigCoverageControl = 32819,
  kTwigLengthControl = 32820,
  kTwigSegmentsControl = 32821,
  kTwigFixedLengthControl = 32822,
  kTwigTypeControl = 32823,
  kTwigFixedLengthValueControl = 32824,
  kTwigGroup = 32825,
  kTrunkConnectionBendControl = 32826,
  kTrunkBendControl = 32827,
  kTrunkThickTypeControl = 32828,
  kTrunkInfluenceControl = 32829,
};

// The number of controls on the panel (the lists below hold one more, all-zero entry).
inline constexpr int kPanelControlCount = 48;

// The panel's controls in the order handed to the host (ID, label, class),
// ended by an all-zero entry.
const GCPanelControl* panelControls();

// The value description in the same order (ID, name, data type), ended by an
// all-zero entry. Choice controls are described as "integer".
const GCPanelDataDesc* panelDescription();

}  // namespace gc
