/*
 * Lays out the panel as one flat run of words, in which codes, control ids, numbers, strings and
 * function pointers share a single integer type. The run is built on the first request and kept
 * from then on. Groups come first and are then referred to by their ids, in labels, tabs and the
 * enable rule. Choice lists and slider ranges are taken from the parameter registry, and a
 * compile-time check keeps the range order in step with it.
 */
#include "panel/panel_hints.h"

#include <iterator>
#include <vector>

#include "grovecraft_version.h"
#include "panel/panel_buttons.h"
#include "panel/panel_controls.h"
#include "panel/tool_panel.h"
#include "record/parameter_registry.h"

namespace gc {

namespace {

GCPanelHint word(unsigned long id) { return static_cast<GCPanelHint>(id); }
// Only the address is carried, so the text must outlive the hint list; string literals and the
// registry's constants do.
GCPanelHint word(const char* text) { return reinterpret_cast<GCPanelHint>(text); }
GCPanelHint word(const char* const* texts) { return reinterpret_cast<GCPanelHint>(texts); }
GCPanelHint word(GCPanelButtonFunc handler) { return reinterpret_cast<GCPanelHint>(handler); }
GCPanelHint word(GCPanelDestroyFunc handler) { return reinterpret_cast<GCPanelHint>(handler); }

// The order the ranges are handed over in; the ranges are the registry's.
constexpr unsigned long kRangeOrder[] = {
    kBranchesControl, kTrunksControl, kSegmentsControl, kSubSegmentsControl, kTreeCenterControl,
    kTreeCenterVariationControl, kNormalsInfluenceControl, kBranchBendControl, kTrunkConnectionBendControl,
    kRandomSeedControl, kOptimizationPassesControl, kMinAngleControl, kQualityShiftControl,
    kBranchCrookednessControl, kLastForkDistanceControl, kNumberOfRootsControl, kRootsGravityControl,
    kDistributionPowerControl, kIterationsControl, kWgRangeControl, kWgHardnessControl, kWgThickMaxControl,
    kRootsCrookednessControl, kTrunkCrookednessControl, kOffsetFromTrunkControl, kTrunkBendControl,
    kTwigRangeControl, kTwigCoverageControl, kTwigSegmentsControl, kTwigLengthControl,
    kTwigFixedLengthValueControl,
};

// Every control with a range stands once in the range order.
constexpr bool rangeOrderIsComplete() {
  // Works like the panel order's check: as many entries as the registry has ranges, each with a
  // range and none repeated, means that none is left out. A range added to the registry stops the
  // build until its control is added to kRangeOrder.
  int ranged = 0;
  for (const Parameter& parameter : kParameters) ranged += parameter.range ? 1 : 0;
  if (ranged != static_cast<int>(std::size(kRangeOrder))) return false;
  for (std::size_t i = 0; i < std::size(kRangeOrder); ++i) {
    const int index = parameterIndex(kRangeOrder[i]);
    if (index < 0 || !kParameters[static_cast<std::size_t>(index)].range) return false;
    for (std::size_t j = i + 1; j < std::size(kRangeOrder); ++j) {
      if (kRangeOrder[i] == kRangeOrder[j]) return false;
    }
  }
  return true;
}
static_assert(rangeOrderIsComplete());

std::vector<GCPanelHint> buildHints() {
  std::vector<GCPanelHint> h;
  // Appends one hint's words as they stand. Nothing is added to close a list, so a hint that
  // carries one has to bring its own 0.
  auto add = [&h](std::initializer_list<GCPanelHint> words) { h.insert(h.end(), words); };
  auto divider = [&add](unsigned long after) { add({GC_HINT_DIVIDER_AFTER, word(after), 0}); };

  // The 0 after the code stands where the later labels name their group; this one is the title of
  // the panel itself.
  add({GC_HINT_LABEL, 0, word("Vantor's Grovecraft " GROVECRAFT_VERSION), 0});
  divider(kAboutButton);

  // The group's id comes first, then its members up to the 0. The order of the members matters to
  // the dividers below, which are placed after a named control.
  add({GC_HINT_GROUP, word(kTreeGroup), word(kBranchesControl), word(kSegmentsControl), word(kSubSegmentsControl),
       word(kTreeCenterControl), word(kTreeCenterVariationControl), word(kNormalsInfluenceControl),
       word(kBranchThicknessControl), word(kTipsThicknessControl), word(kTipsJitterControl), word(kBranchBendControl),
       word(kTrunkConnectionBendControl), word(kBranchCrookednessControl), word(kTrunkInfluenceControl),
       word(kSortBranchesControl), word(kTrunksControl), word(kTrunkThickTypeControl), word(kTrunkThicknessControl),
       word(kTrunkBendControl), word(kTrunkCrookednessControl), word(kRandomSeedControl), 0});
  add({GC_HINT_LABEL, word(kTreeGroup), word("Tree"), 0});
  // For example, the divider after kSubSegmentsControl falls between it and kTreeCenterControl,
  // its follower in the group.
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

  // The tabs are the three groups defined above, named by the same ids.
  add({GC_HINT_TABS, word(kTabSet), word(kTreeGroup), word(kTwigGroup), word(kAdvancedGroup), 0});

  // The choice lists in the record's order.
  for (const Parameter& parameter : kParameters) {
    // The hint points at the registry's own array of choices; nothing is copied.
    if (parameter.controlClass == ControlClass::kChoice) {
      add({GC_HINT_CHOICE_LIST, word(parameter.controlId), word(parameter.choices.data()), 0});
    }
  }

  // Handler hints for buttons have exactly two arguments and no list, so no 0 follows; an extra
  // word here would be taken for the next code.
  add({GC_HINT_BUTTON_HANDLER, word(kAboutButton), word(&showAbout)});
  add({GC_HINT_BUTTON_HANDLER, word(kPresetsButton), word(&togglePresets)});
  add({GC_HINT_BUTTON_HANDLER, word(kAddPresetButton), word(&addPreset)});
  add({GC_HINT_DESTROY_HANDLER, word(&destroyToolPanel), 0});

  for (unsigned long id : kRangeOrder) {
    // Both the lookup and the range can be dereferenced without a test, because
    // rangeOrderIsComplete has shown that each id here has a registry row with a range.
    const SliderRange& r = *parameterOfControl(id)->range;
    add({GC_HINT_RANGE, word(id), r.minimum, r.maximum, r.step});
  }

  // The two zeros in the middle are arguments, not the end of the list, which starts at
  // kTreeGroup. Groups stand in for their members, so only controls outside the groups are named
  // singly.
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
  // Built once, on the first call, and never changed afterwards, so the vector does not reallocate
  // and the returned pointer stays good for later calls.
  static const std::vector<GCPanelHint> hints = buildHints();
  return hints.data();
}

}  // namespace gc
