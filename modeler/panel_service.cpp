/*
 * Keeps the host's side of a module's panels: a table of C functions that build and fill a
 * PanelModel for each view panel, and free functions that read, set, enable-check and press its
 * controls through the callbacks stored in the model. The table's functions are given no service
 * pointer, so they reach the one living PanelService through a file-wide pointer that its
 * constructor sets and its destructor clears. A panel's handle is the address of its model. The
 * get, set and destroy callbacks receive the user data stored under ID 0, or null when none was
 * set.
 */
#include "modeler/panel_service.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "modeler/modeler_error.h"
#include "modeler/panel_hints.h"

namespace gc::modeler {

namespace {

PanelService* activePanel = nullptr;

std::string controlName(const PanelModel& panel, ControlId id) {
  const PanelControl* control = findControl(panel, id);
  return "control " + std::to_string(id) + (control ? " \"" + control->label + "\"" : "");
}

// Whether id is target itself or lies inside the group or tab set target.
bool within(const PanelModel& panel, ControlId target, ControlId id) {
  if (target == id) return true;
  for (const PanelGroup& group : panel.groups) {
    if (group.id == target && contains(group.members, id)) return true;
  }
  for (const PanelGroup& tabs : panel.tabs) {
    if (tabs.id != target) continue;
    // A tab set's members are group IDs, so each is tried as a target of its own: that matches the
    // group itself as well as the controls in it.
    for (ControlId group : tabs.members) {
      if (within(panel, group, id)) return true;
    }
  }
  return false;
}

}  // namespace

bool contains(const std::vector<ControlId>& ids, ControlId id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

const PanelControl* findControl(const PanelModel& panel, ControlId id) {
  for (const PanelControl& control : panel.controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

const PanelValue* findValue(const PanelModel& panel, ControlId id) {
  for (const PanelValue& value : panel.values) {
    if (value.id == id) return &value;
  }
  return nullptr;
}

// The kind decides how the untyped pointers of the get and set callbacks are read: kInteger as
// std::int32_t, kReal as double. A data type not named here gives kNone, for which readControl
// returns none and writeControl throws.
ValueKind valueKind(const std::string& dataType) {
  if (dataType == "integer" || dataType == "iBoolean" || dataType == "iPopChoice") return ValueKind::kInteger;
  if (dataType == "float" || dataType == "percent" || dataType == "distance" || dataType == "angle") {
    return ValueKind::kReal;
  }
  return ValueKind::kNone;
}

PanelService::PanelService() {
  // The check precedes the assignment, so a second service throws and leaves the first one
  // registered.
  if (activePanel) throw ModelerError("a panel service is already active");
  activePanel = this;
}

PanelService::~PanelService() {
  if (activePanel == this) activePanel = nullptr;
}

// Valid only while a PanelService exists, so the table's functions must not be called after it is
// gone.
PanelService& PanelService::active() { return *activePanel; }

PanelModel* PanelService::find(GCPanelID panel) const {
  // Compares addresses without dereferencing the handle, so an unknown or null one simply yields
  // null.
  for (const auto& model : panels_) {
    if (model.get() == panel) return model.get();
  }
  return nullptr;
}

void PanelService::destroy(GCPanelID panel) {
  PanelModel* model = find(panel);
  if (!model) return;
  // The handler runs while the model is still in panels_, so it can still look its panel up; the
  // erase below frees the model. The [] adds a null entry when ID 0 has no user data, and the
  // handler then gets null.
  if (model->destroyHandler) model->destroyHandler(model->userData[0]);
  std::erase_if(panels_, [panel](const std::unique_ptr<PanelModel>& m) { return m.get() == panel; });
}

const GCPanelFuncs* PanelService::functions() const {
  static const GCPanelFuncs table = {
      [](int kind, const GCPanelControl* controls) -> GCPanelID {
        if (kind != GC_PANEL_VIEW || !controls) return nullptr;
        auto model = std::make_unique<PanelModel>();
        model->kind = kind;
        // The entry with ID 0 ends the list, so 0 cannot name a control; null strings become empty
        // ones.
        for (const GCPanelControl* c = controls; c->id != 0; ++c) {
          model->controls.push_back({c->id, c->label ? c->label : "", c->controlClass ? c->controlClass : ""});
        }
        // The vector holds pointers to the models, so the address given out as the handle stays
        // valid when panels_ grows.
        return active().panels_.emplace_back(std::move(model)).get();
      },
      [](GCPanelID panel) { active().destroy(panel); },
      [](GCPanelID panel, const GCPanelDataDesc* description, GCPanelGetFunc get, GCPanelSetFunc set) {
        PanelModel* model = active().find(panel);
        if (!model) return;
        // A new description replaces the earlier one whole; a null one leaves no values but still
        // sets both callbacks.
        model->values.clear();
        for (const GCPanelDataDesc* d = description; d && d->id != 0; ++d) {
          model->values.push_back({d->id, d->name ? d->name : "", d->dataType ? d->dataType : ""});
        }
        model->get = get;
        model->set = set;
      },
      [](GCPanelID panel, unsigned long, const GCPanelHint* hints) {
        if (PanelModel* model = active().find(panel)) parseHints(hints, *model);
      },
      [](GCPanelID panel, unsigned long id, void* data) {
        if (PanelModel* model = active().find(panel)) model->userData[id] = data;
      },
      [](GCPanelID panel, unsigned long id) -> void* {
        const PanelModel* model = active().find(panel);
        if (!model) return nullptr;
        const auto it = model->userData.find(id);
        return it == model->userData.end() ? nullptr : it->second;
      },
      [](GCPanelID panel) {
        if (PanelModel* model = active().find(panel)) ++model->refreshCount;
      },
  };
  return &table;
}

std::optional<PanelNumber> readControl(const PanelModel& panel, ControlId id) {
  const PanelValue* value = findValue(panel, id);
  if (!value) throw ModelerError("the panel has no " + controlName(panel, id));
  const ValueKind kind = valueKind(value->dataType);
  if (kind == ValueKind::kNone || !panel.get) return std::nullopt;
  const auto data = panel.userData.find(0);
  const void* where = panel.get(data == panel.userData.end() ? nullptr : data->second, id);
  if (!where) return std::nullopt;
  // The callback answers with an address, and the kind decides the type read there; the value is
  // copied out at once, so no pointer into the module's data is kept.
  if (kind == ValueKind::kInteger) return PanelNumber(*static_cast<const std::int32_t*>(where));
  return PanelNumber(*static_cast<const double*>(where));
}

int writeControl(PanelModel& panel, ControlId id, PanelNumber value) {
  const PanelValue* description = findValue(panel, id);
  if (!description) throw ModelerError("the panel has no " + controlName(panel, id));
  const ValueKind kind = valueKind(description->dataType);
  if (kind == ValueKind::kNone || !panel.set) throw ModelerError(controlName(panel, id) + " takes no value");
  // argument points to one of these two locals, so what it points to lasts only until this
  // function returns.
  std::int32_t integer = 0;
  double real = 0.0;
  void* argument = nullptr;
  if (kind == ValueKind::kInteger) {
    if (const double* d = std::get_if<double>(&value)) {
      // The condition is negated as a whole so that NaN is refused too. For an integer control 3.0
      // passes as 3, while 2.5 and 2147483648.0 throw. The range must be tested before the cast,
      // which is undefined for values that do not fit.
      if (!(std::trunc(*d) == *d && *d >= std::numeric_limits<std::int32_t>::min() &&
            *d <= std::numeric_limits<std::int32_t>::max())) {
        throw ModelerError(controlName(panel, id) + " takes whole numbers");
      }
      integer = static_cast<std::int32_t>(*d);
    } else {
      integer = std::get<std::int32_t>(value);
    }
    argument = &integer;
  } else {
    real = std::holds_alternative<double>(value) ? std::get<double>(value)
                                                 : static_cast<double>(std::get<std::int32_t>(value));
    argument = &real;
  }
  const auto data = panel.userData.find(0);
  const int answer = panel.set(data == panel.userData.end() ? nullptr : data->second, id, argument);
  if (answer == GC_PANEL_SET_REFRESH) ++panel.refreshCount;
  return answer;
}

bool isEnabled(const PanelModel& panel, ControlId id) {
  for (const EnableRule& rule : panel.enableRules) {
    // A rule whose control has no value description is passed over, because readControl would
    // throw for it.
    if (!findValue(panel, rule.control)) continue;
    const auto value = readControl(panel, rule.control);
    // No value (no get callback, a null answer, or a type that carries none) counts as 0, so the
    // rule then disables its targets.
    const bool on = value && std::visit([](auto v) { return v != 0; }, *value);
    if (on) continue;
    for (ControlId target : rule.targets) {
      if (within(panel, target, id)) return false;
    }
  }
  return true;
}

void pressButton(const PanelModel& panel, GCPanelID handle, ControlId id) {
  const auto it = panel.buttons.find(id);
  if (it == panel.buttons.end() || !it->second) throw ModelerError(controlName(panel, id) + " is not a button");
  // The handler gets the panel's handle, not its user data, and the ID as an int.
  it->second(handle, static_cast<int>(id));
}

}  // namespace gc::modeler
