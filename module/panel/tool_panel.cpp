#include "panel/tool_panel.h"

#include <cstdint>

#include "host/callback_guard.h"
#include "host/host_services.h"
#include "panel/panel_controls.h"
#include "panel/panel_hints.h"
#include "panel/preset_shelf.h"
#include "record/parameter_edit.h"

namespace gc {

namespace {

// The panel the host shows, kept while the host holds it.
struct PanelView {
  GCPanelID panel = nullptr;
  // The weight-map flags are single bytes in the record; the panel reads every
  // check box as a 32-bit integer, so it is handed a widened copy, one per
  // control, that must outlive the get call.
  std::int32_t rangeWeightMapFlag = 0;
  std::int32_t thickWeightMapFlag = 0;
};

PanelView view;

void* valueOf(ToolInstance& instance, unsigned long id) {
  if (parameterKind(id) == ParameterKind::kByte) {
    std::int32_t& flag = id == kAssignRangeWeightMapControl ? view.rangeWeightMapFlag : view.thickWeightMapFlag;
    flag = *static_cast<const std::int8_t*>(parameterAddress(instance, id)) != 0 ? 1 : 0;
    return &flag;
  }
  return parameterAddress(instance, id);
}

void* getValue(void* data, unsigned long id) {
  return host::guarded<void*>(nullptr, [&]() -> void* {
    if (!data) return nullptr;
    return valueOf(*static_cast<ToolInstance*>(data), id);
  });
}

int setValue(void* data, unsigned long id, void* value) {
  return host::guarded(GC_PANEL_SET_UNCHANGED, [&] {
    if (!data) return GC_PANEL_SET_UNCHANGED;
    return editParameter(*static_cast<ToolInstance*>(data), id, value);
  });
}

}  // namespace

GCPanelID createToolPanel(ToolInstance& instance) {
  const GCPanelFuncs* panels = host::hostServices().panel;
  if (!panels) return nullptr;
  GCPanelID panel = panels->create(GC_PANEL_VIEW, panelControls());
  if (!panel) return nullptr;
  view.panel = panel;
  panels->hint(panel, 0, panelHints());
  panels->describe(panel, panelDescription(), &getValue, &setValue);
  panels->setUserData(panel, 0, &instance);
  return panel;
}

void refreshToolPanel() {
  const GCPanelFuncs* panels = host::hostServices().panel;
  if (view.panel && panels) panels->viewRefresh(view.panel);
}

void destroyToolPanel(void*) {
  view.panel = nullptr;
  host::guarded(unsubscribePresetShelf);
}

}  // namespace gc
