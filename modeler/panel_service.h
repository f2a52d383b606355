#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "modeler/panel_model.h"

namespace gc::modeler {

// A control's value as it crosses the panel interface: a 32-bit integer for
// "integer", "iBoolean" and "iPopChoice" data, a double for "float",
// "percent", "distance" and "angle" data.
using PanelNumber = std::variant<std::int32_t, double>;

enum class ValueKind { kInteger, kReal, kNone };

// The kind of value a data type carries; kNone for buttons and unknown types.
ValueKind valueKind(const std::string& dataType);

// PanelService: the "LWXPanel" service.
//
// Keeps a PanelModel per view panel (kind GC_PANEL_VIEW; other kinds give
// none). Hints go through parseHints; a set answered with
// GC_PANEL_SET_REFRESH and every viewRefresh count as a redraw. Destroying a
// panel, by the host or the module, calls its destroy handler with the
// panel's user data. One service is active at a time.
class PanelService {
 public:
  PanelService();
  PanelService(const PanelService&) = delete;
  PanelService& operator=(const PanelService&) = delete;
  ~PanelService();

  const GCPanelFuncs* functions() const;

  // The model behind a panel identifier, or null.
  PanelModel* find(GCPanelID panel) const;
  std::size_t panelCount() const { return panels_.size(); }

  // Closes a panel as the host does; harmless for an unknown one.
  void destroy(GCPanelID panel);

 private:
  static PanelService& active();

  std::vector<std::unique_ptr<PanelModel>> panels_;
};

// The control's value through the panel's get callback; none for a control
// without a value or when get answers null. Throws ModelerError for an ID the
// value description does not hold.
std::optional<PanelNumber> readControl(const PanelModel& panel, ControlId id);

// Hands value to the panel's set callback as a user's edit would, converted
// to the control's kind (an integer kind takes only whole numbers in range),
// counts a redraw when set asks for one, and returns set's answer. Throws
// ModelerError for an unknown control, a control without a value, or a value
// the control cannot take.
int writeControl(PanelModel& panel, ControlId id, PanelNumber value);

// False while an enable rule disables the control: the rule's control reads 0
// and the control is a target, a member of a target group, or a group of a
// target tab set (or a member of one).
bool isEnabled(const PanelModel& panel, ControlId id);

// Presses a button: calls its handler with the panel and the ID. Throws
// ModelerError when the control has no handler.
void pressButton(const PanelModel& panel, GCPanelID handle, ControlId id);

}  // namespace gc::modeler
