#include "panel/tool_panel.h"

#include <cstdint>

#include "host/host_services.h"
#include "panel/panel_controls.h"
#include "panel/panel_hints.h"
#include "panel/preset_shelf.h"
#include "record/parameter_edit.h"

namespace gc {

namespace {

GCPanelID keptPanel = nullptr;

// The weight-map flags are single bytes in the record; the panel reads every
// check box as a 32-bit integer, so it is handed a widened copy, one per control.
std::int32_t rangeWeightMapFlag = 0;
std::int32_t thickWeightMapFlag = 0;

void* getValue(void* data, unsigned long id) {
  if (!data) return nullptr;
  ToolInstance& instance = *static_cast<ToolInstance*>(data);
  if (parameterKind(id) == ParameterKind::kByte) {
    std::int32_t& flag = id == kAssignRangeWeightMapControl ? rangeWeightMapFlag : thickWeightMapFlag;
    flag = *static_cast<const std::int8_t*>(parameterAddress(instance, id)) != 0 ? 1 : 0;
    return &flag;
  }
  return parameterAddress(instance, id);
}

int setValue(void* data, unsigned long id, void* value) {
  if (!data) return GC_PANEL_SET_UNCHANGED;
  return editParameter(*static_cast<ToolInstance*>(data), id, value);
}

}  // namespace

GCPanelID createToolPanel(ToolInstance& instance) {
  const GCPanelFuncs* panels = host::hostServices().panel;
  if (!panels) return nullptr;
  GCPanelID panel = panels->create(GC_PANEL_VIEW, panelControls());
  if (!panel) return nullptr;
  keptPanel = panel;
  panels->hint(panel, 0, panelHints());
  panels->describe(panel, panelDescription(), &getValue, &setValue);
  panels->setUserData(panel, 0, &instance);
  return panel;
}

void refreshToolPanel() {
  const GCPanelFuncs* panels = host::hostServices().panel;
  if (keptPanel && panels) panels->viewRefresh(keptPanel);
}

void destroyToolPanel(void*) {
  unsubscribePresetShelf();
  keptPanel = nullptr;
}

}  // namespace gc
