#include "record/parameter_registry.h"

#include <string_view>

namespace gc {

namespace {

constexpr bool eachPresetSlotOnce() {
  for (int slot = 1; slot <= kPresetValueCount; ++slot) {
    int holders = 0;
    for (const Parameter& parameter : kParameters) holders += parameter.presetSlot == slot ? 1 : 0;
    if (holders != 1) return false;
  }
  for (const Parameter& parameter : kParameters) {
    if (parameter.presetSlot < 0 || parameter.presetSlot > kPresetValueCount) return false;
  }
  return true;
}

constexpr bool eachFieldAndControlOnce() {
  for (std::size_t i = 0; i < kParameters.size(); ++i) {
    for (std::size_t j = i + 1; j < kParameters.size(); ++j) {
      if (kParameters[i].field == kParameters[j].field) return false;
      if (std::string_view(kParameters[i].name) == kParameters[j].name) return false;
      if (kParameters[i].controlId != 0 && kParameters[i].controlId == kParameters[j].controlId) return false;
    }
  }
  return true;
}

// A control has a label and a class, a field without one has neither, and
// only choice controls have choices, each list ending in null.
constexpr bool controlsAreComplete() {
  for (const Parameter& parameter : kParameters) {
    const bool control = parameter.controlId != 0;
    if (control != (parameter.label != nullptr)) return false;
    if (control != (parameter.controlClass != ControlClass::kNoClass)) return false;
    if ((parameter.controlClass == ControlClass::kChoice) != (parameter.choices[0] != nullptr)) return false;
    if (parameter.choices[kMaxChoices] != nullptr) return false;
  }
  return true;
}

constexpr std::string_view choiceText(unsigned long controlId, std::int32_t index) {
  const Parameter* parameter = parameterOfControl(controlId);
  const char* text = parameter->choices[static_cast<std::size_t>(index)];
  return text ? text : "";
}

constexpr int choiceCount(unsigned long controlId) {
  int count = 0;
  for (const char* text : parameterOfControl(controlId)->choices) count += text ? 1 : 0;
  return count;
}

static_assert(eachPresetSlotOnce());
static_assert(eachFieldAndControlOnce());
static_assert(controlsAreComplete());

// The choice values the stages test stand for the choice texts the panel shows.
static_assert(choiceCount(kRenderTypeControl) == 3 && choiceText(kRenderTypeControl, kRenderSkeleton) == "Skeleton" &&
              choiceText(kRenderTypeControl, kRenderPolygonal) == "Polygonal" &&
              choiceText(kRenderTypeControl, kRenderSubD) == "SubD");
static_assert(choiceCount(kRefreshControl) == 2 && choiceText(kRefreshControl, kRefreshManual) == "Manual" &&
              choiceText(kRefreshControl, kRefreshRealTime) == "RealTime");
static_assert(choiceCount(kTwigTypeControl) == 7 && choiceText(kTwigTypeControl, kTwigOff) == "off" &&
              choiceText(kTwigTypeControl, kTwigUp) == "up" && choiceText(kTwigTypeControl, kTwigDown) == "down" &&
              choiceText(kTwigTypeControl, kTwigHorizontal) == "horizontal" &&
              choiceText(kTwigTypeControl, kTwigBranch) == "branch" &&
              choiceText(kTwigTypeControl, kTwigRandom) == "random" &&
              choiceText(kTwigTypeControl, kTwigSide) == "side");
static_assert(choiceCount(kTrunkThickTypeControl) == 2 && choiceText(kTrunkThickTypeControl, kTrunkThick) == "thick" &&
              choiceText(kTrunkThickTypeControl, kTrunkThin) == "thin");
static_assert(choiceCount(kTrunkInfluenceControl) == 3 &&
              choiceText(kTrunkInfluenceControl, kInfluenceOff) == "off" &&
              choiceText(kTrunkInfluenceControl, kInfluenceOn) == "on" &&
              choiceText(kTrunkInfluenceControl, kInfluenceFade) == "fade");

}  // namespace

}  // namespace gc
