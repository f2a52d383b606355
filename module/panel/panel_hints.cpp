#include "panel/panel_hints.h"

#include <vector>

#include "panel/panel_buttons.h"
#include "panel/panel_controls.h"
#include "panel/tool_panel.h"

namespace gc {

namespace {

GCPanelHint word(unsigned long id) { return static_cast<GCPanelHint>(id); }
GCPanelHint word(const char* text) { return reinterpret_cast<GCPanelHint>(text); }
GCPanelHint word(const char* const* texts) { return reinterpret_cast<GCPanelHint>(texts); }
GCPanelHint word(GCPanelButtonFunc handler) { return reinterpret_cast<GCPanelHint>(handler); }
GCPanelHint word(GCPanelDestroyFunc handler) { return reinterpret_cast<GCPanelHint>(handler); }

// The choice lists, each ended by a null string.
const char* const kRenderTypeChoices[] = {"Skeleton", "Polygonal", "SubD", nullptr};
const char* const kRefreshChoices[] = {"Manual", "RealTime", nullptr};
const char* const kTwigTypeChoices[] = {"off", "up", "down", "horizontal", "branch", "random", "side", nullptr};
const char* const kTrunkThickTypeChoices[] = {"thick", "thin", nullptr};
const char* const kTrunkInfluenceChoices[] = {"off", "on", "fade", nullptr};

struct Range {
  unsigned long id;
  int minimum;
  int maximum;
  int step;
};

constexpr Range kRanges[] = {
    {kBranchesControl, 1, 2000, 1},
    {kTrunksControl, 1, 5, 1},
    {kSegmentsControl, 4, 25, 1},
    {kSubSegmentsControl, 2, 4, 1},
    {kTreeCenterControl, -1, 2, 1},
    {kTreeCenterVariationControl, 0, 1, 1},
    {kNormalsInfluenceControl, -3, 3, 1},
    {kBranchBendControl, -10, 10, 1},
    {kTrunkConnectionBendControl, -10, 10, 1},
    {kRandomSeedControl, -1000, 1000, 1},
    {kOptimizationPassesControl, 0, 25, 1},
    {kMinAngleControl, 0, 45, 1},
    {kQualityShiftControl, 0, 5, 1},
    {kBranchCrookednessControl, 0, 45, 1},
    {kLastForkDistanceControl, 0, 1, 1},
    {kNumberOfRootsControl, 5, 12, 1},
    {kRootsGravityControl, -10, 10, 1},
    {kDistributionPowerControl, 0, 1, 1},
    {kIterationsControl, 1, 25, 1},
    {kWgRangeControl, 0, 1, 1},
    {kWgHardnessControl, 0, 1, 1},
    {kWgThickMaxControl, 0, 1, 1},
    {kRootsCrookednessControl, 0, 45, 1},
    {kTrunkCrookednessControl, 0, 45, 1},
    {kOffsetFromTrunkControl, -1, 1, 1},
    {kTrunkBendControl, 0, 5, 1},
    {kTwigRangeControl, 0, 1, 1},
    {kTwigCoverageControl, 0, 1, 1},
    {kTwigSegmentsControl, 0, 9, 1},
    {kTwigLengthControl, 0, 10, 1},
    {kTwigFixedLengthValueControl, 0, 1, 1},
};

std::vector<GCPanelHint> buildHints() {
  std::vector<GCPanelHint> h;
  auto add = [&h](std::initializer_list<GCPanelHint> words) { h.insert(h.end(), words); };
  auto divider = [&add](unsigned long after) { add({GC_HINT_DIVIDER_AFTER, word(after), 0}); };

  add({GC_HINT_LABEL, 0, word("Vantor's Grovecraft 1.5"), 0});
  divider(kAboutButton);

  add({GC_HINT_GROUP, word(kTreeGroup), word(kBranchesControl), word(kSegmentsControl), word(kSubSegmentsControl),
       word(kTreeCenterControl), word(kTreeCenterVariationControl), word(kNormalsInfluenceControl),
       word(kBranchThicknessControl), word(kTipsThicknessControl), word(kTipsJitterControl), word(kBranchBendControl),
       word(kTrunkConnectionBendControl), word(kBranchCrookednessControl), word(kTrunkInfluenceControl),
       word(kSortBranchesControl), word(kTrunksControl), word(kTrunkThickTypeControl), word(kTrunkThicknessControl),
       word(kTrunkBendControl), word(kTrunkCrookednessControl), word(kRandomSeedControl), 0});
  add({GC_HINT_LABEL, word(kTreeGroup), word("Tree"), 0});
  for (unsigned long after : {kSubSegmentsControl, kNormalsInfluenceControl, kSortBranchesControl,
                              kTrunkCrookednessControl}) {
    divider(after);
  }

  add({GC_HINT_GROUP, word(kTwigGroup), word(kTwigTypeControl), word(kTwigRangeControl), word(kTwigCoverageControl),
       word(kTwigSegmentsControl), word(kTwigFixedLengthControl), word(kTwigLengthControl),
       word(kTwigFixedLengthValueControl), 0});
  add({GC_HINT_LABEL, word(kTwigGroup), word("Twig"), 0});

  add({GC_HINT_GROUP, word(kAdvancedGroup), word(kOptimizationPassesControl), word(kMinAngleControl),
       word(kQualityShiftControl), word(kLastForkDistanceControl), word(kOffsetFromTrunkControl),
       word(kNumberOfRootsControl), word(kRootsGravityControl), word(kRootsCrookednessControl),
       word(kDistributionPowerControl), word(kIterationsControl), word(kAssignRangeWeightMapControl),
       word(kWgRangeControl), word(kWgHardnessControl), word(kAssignThickWeightMapControl), word(kWgThickMaxControl),
       0});
  add({GC_HINT_LABEL, word(kAdvancedGroup), word("Advanced"), 0});
  for (unsigned long after : {kMinAngleControl, kLastForkDistanceControl, kIterationsControl,
                              kRootsCrookednessControl, kOffsetFromTrunkControl}) {
    divider(after);
  }

  add({GC_HINT_TABS, word(kTabSet), word(kTreeGroup), word(kTwigGroup), word(kAdvancedGroup), 0});

  add({GC_HINT_CHOICE_LIST, word(kRenderTypeControl), word(kRenderTypeChoices), 0});
  add({GC_HINT_CHOICE_LIST, word(kRefreshControl), word(kRefreshChoices), 0});
  add({GC_HINT_CHOICE_LIST, word(kTwigTypeControl), word(kTwigTypeChoices), 0});
  add({GC_HINT_CHOICE_LIST, word(kTrunkThickTypeControl), word(kTrunkThickTypeChoices), 0});
  add({GC_HINT_CHOICE_LIST, word(kTrunkInfluenceControl), word(kTrunkInfluenceChoices), 0});

  add({GC_HINT_BUTTON_HANDLER, word(kAboutButton), word(&showAbout)});
  add({GC_HINT_BUTTON_HANDLER, word(kPresetsButton), word(&togglePresets)});
  add({GC_HINT_BUTTON_HANDLER, word(kAddPresetButton), word(&addPreset)});
  add({GC_HINT_DESTROY_HANDLER, word(&destroyToolPanel), 0});

  for (const Range& r : kRanges) add({GC_HINT_RANGE, word(r.id), r.minimum, r.maximum, r.step});

  add({GC_HINT_ENABLE_MESSAGE, word(kHiddenControl), word("Tool is currently inactive."), 0, 0, word(kTreeGroup),
       word(kTwigGroup), word(kAdvancedGroup), word(kRefreshControl), word(kRenderTypeControl),
       word(kAddPresetButton), 0});
  // Three fixed arguments and an empty list, as the code's low byte says.
  add({GC_HINT_UNSHOWN_CONTROL, word(kHiddenControl), -1, 0, 0});

  add({GC_HINT_END});
  return h;
}

}  // namespace

const GCPanelHint* panelHints() {
  static const std::vector<GCPanelHint> hints = buildHints();
  return hints.data();
}

}  // namespace gc
