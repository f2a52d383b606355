#pragma once

// FakeToolModule: a small hand-made module for host tests.
//
// Its descriptor and one "MeshEditTool" server behave as a module would
// through the plug-in interface only: the entry call checks the version and
// fetches the seven services; the panel has an integer, an angle, a button
// and the control carrying the enable rule; every edit asks for a rebuild; a
// build copies each usable background polygon into the foreground (surface
// "GC_test", a COLR tag, a per-point weight), or fails with an information box
// when there is none. Knobs and a call log are in fakeTool().

#include <cstdint>
#include <string>
#include <vector>

#include "module/host/plugin_interface.h"

namespace gc::testing {

// The one object serves as the tool instance, the panel's user data and the test's window on both,
// so a change through one route is seen by the others.
struct FakeTool {
  // Knobs.
  bool offerPanel = true;
  bool rejectAfterBuild = false;  // answer 3 after a successful build

  // State the panel edits.
  std::int32_t count = 10;
  // The panel gets this field by address, so its type must stay the double that setValue casts to.
  double angle = 0.5;
  // The value behind the hidden control: getValue hands it out, but setValue refuses to change it,
  // so a test sets it here.
  std::int32_t active = 1;
  std::int32_t testState = 0;

  // What happened, in order.
  std::vector<std::string> calls;
  // Null until activate has succeeded; makePanel calls through it without a check.
  const GCPanelFuncs* panels = nullptr;
  const GCMessageFuncs* messages = nullptr;
  GCPanelID panel = nullptr;
  bool offeredGrowthReport = false;  // the host answered the optional report service

  // Assigning in place keeps the object's address valid for a host that holds it as instance. The
  // service tables become null again, so the module must be activated once more before its panel
  // is made.
  void reset() { *this = FakeTool{}; }
};

// An inline function's local static is one object for the whole program, so every test file that
// includes this header shares it.
inline FakeTool& fakeTool() {
  static FakeTool tool;
  return tool;
}

namespace fake_tool_detail {

// Control ids, which getValue and setValue switch on. Tests pass the same numbers to the session,
// such as 32770 to change the count.
constexpr unsigned long kCount = 32770;
constexpr unsigned long kAngle = 32772;
constexpr unsigned long kAbout = 32769;
constexpr unsigned long kHidden = 32791;
constexpr unsigned long kGroup = 32807;

// Returns a pointer into the live FakeTool, whose type depends on the id: a 32-bit integer for the
// count and the hidden control, a double for the angle. Other ids, the button's included, give
// null.
inline void* getValue(void* data, unsigned long id) {
  auto* tool = static_cast<FakeTool*>(data);
  if (id == kCount) return &tool->count;
  if (id == kAngle) return &tool->angle;
  if (id == kHidden) return &tool->active;
  return nullptr;
}

// Setting 32770 to 3 stores count 3, asks for a rebuild, logs "set 32770" and returns the refresh
// code. An id it does not accept returns first, leaving state and log untouched.
inline int setValue(void* data, unsigned long id, void* value) {
  auto* tool = static_cast<FakeTool*>(data);
  if (id == kCount) {
    tool->count = *static_cast<std::int32_t*>(value);
  } else if (id == kAngle) {
    tool->angle = *static_cast<double*>(value);
  } else {
    return GC_PANEL_SET_UNCHANGED;
  }
  tool->testState = GC_TEST_UPDATE;
  tool->calls.push_back("set " + std::to_string(id));
  return GC_PANEL_SET_REFRESH;
}

inline GCPanelID makePanel(void*) {
  FakeTool& tool = fakeTool();
  if (!tool.offerPanel) return nullptr;
  // Static storage keeps the tables valid after this function returns; a row with id 0 ends each
  // of them.
  static const GCPanelControl controls[] = {{kAbout, "About", "vButton"},
                                            {kCount, "Count", "integer"},
                                            {kAngle, "Angle", "angle"},
                                            {kHidden, "--hidden--", "integer"},
                                            {0, nullptr, nullptr}};
  static const GCPanelDataDesc description[] = {{kAbout, "About", "vButton"},
                                                {kCount, "Count", "integer"},
                                                {kAngle, "Angle", "angle"},
                                                {kHidden, "--hidden--", "integer"},
                                                {0, nullptr, nullptr}};
  // The button callback receives no user data, so it reaches the log through fakeTool(). Having no
  // capture is what lets the lambda convert to a plain function pointer.
  static const GCPanelButtonFunc about = [](GCPanelID, int id) {
    fakeTool().calls.push_back("button " + std::to_string(id));
  };
  static const GCPanelDestroyFunc destroyed = [](void*) { fakeTool().calls.push_back("panel destroyed"); };
  // One flat array holds codes, control ids and pointers alike, hence the casts. Meaning depends
  // on position, so an entry added or dropped shifts the reading of those after it.
  static const GCPanelHint hints[] = {
      GC_HINT_LABEL, 0, reinterpret_cast<GCPanelHint>("Fake tool"), 0,
      GC_HINT_GROUP, kGroup, kCount, kAngle, 0,
      GC_HINT_BUTTON_HANDLER, kAbout, reinterpret_cast<GCPanelHint>(about),
      GC_HINT_DESTROY_HANDLER, reinterpret_cast<GCPanelHint>(destroyed), 0,
      GC_HINT_ENABLE_MESSAGE, kHidden, reinterpret_cast<GCPanelHint>("Inactive."), 0, 0, kGroup, 0,
      GC_HINT_END};
  tool.panel = tool.panels->create(GC_PANEL_VIEW, controls);
  if (!tool.panel) return nullptr;
  tool.panels->hint(tool.panel, 0, hints);
  tool.panels->describe(tool.panel, description, &getValue, &setValue);
  // getValue and setValue cast their data argument to FakeTool, so the user data must be exactly
  // this object.
  tool.panels->setUserData(tool.panel, 0, &tool);
  return tool.panel;
}

// Carries the operation and the counter through the scan's void pointer, since the callback cannot
// capture them.
struct BuildScan {
  GCMeshEditOp* op;
  int usable = 0;
};

// Returns null on success and an error text on failure; either way the pending rebuild mark is
// replaced.
inline const char* build(void* instance, GCMeshEditOp* op) {
  auto& tool = *static_cast<FakeTool*>(instance);
  tool.calls.push_back("build");
  BuildScan scan{op};
  op->polygonScan(
      op->state,
      [](void* data, const GCPolygonInfo* info) {
        auto& s = *static_cast<BuildScan*>(data);
        if (info->type != GC_TYPE_FACE || info->pointCount < 3) return 0;
        ++s.usable;
        std::vector<GCPointID> points;
        // Points are added afresh for each polygon, so two triangles sharing an edge give six
        // foreground points, not four. The weight is the corner's index: 0, 1 and 2 for a
        // triangle.
        for (int i = 0; i < info->pointCount; ++i) {
          double p[3];
          s.op->pointInfo(s.op->state, info->points[i], p);
          points.push_back(s.op->addPoint(s.op->state, p));
          const float weight = static_cast<float>(i);
          s.op->pointVMap(s.op->state, points.back(), GC_VMAP_WGHT, "GC_weight", 1, &weight);
        }
        GCPolygonID polygon =
            s.op->addFace(s.op->state, "GC_test", static_cast<int>(points.size()), points.data());
        s.op->polygonTag(s.op->state, polygon, GC_TYPE_COLR, "Brown");
        return 0;
      },
      &scan, GC_LAYER_BACKGROUND);
  if (scan.usable == 0) {
    tool.testState = GC_TEST_REJECT;
    tool.messages->info("Nothing usable.", "Add a polygon.");
    return "Need something in BG Layer";
  }
  tool.testState = tool.rejectAfterBuild ? GC_TEST_REJECT : GC_TEST_NOTHING;
  return nullptr;
}

// The version is checked before local is read as a tool record, and the record is filled only once
// all seven services are there. The call is logged even when it is refused.
inline int activate(int version, GCGlobalFunc global, void* local, void*) {
  FakeTool& tool = fakeTool();
  tool.calls.push_back("entry");
  if (version != GC_MESH_EDIT_TOOL_VERSION) return GC_AFUNC_BADVERSION;
  // The order matters: the panel table is taken from slot 0 and the message table from slot 3
  // below.
  const char* names[] = {GC_SERVICE_PANEL, GC_SERVICE_SCENE_OBJECTS, GC_SERVICE_FILE_IO, GC_SERVICE_MESSAGES,
                         GC_SERVICE_SHELF, GC_SERVICE_MONITOR,       GC_SERVICE_IMAGE};
  void* services[7];
  for (int i = 0; i < 7; ++i) services[i] = global(names[i], GC_GLOBAL_TRANSIENT);
  for (void* service : services) {
    if (!service) return GC_AFUNC_BADGLOBAL;
  }
  // This service may be missing: null only clears the flag and does not fail the activation.
  tool.offeredGrowthReport = global(GC_SERVICE_GROWTH_REPORT, GC_GLOBAL_TRANSIENT) != nullptr;
  tool.panels = static_cast<const GCPanelFuncs*>(services[0]);
  tool.messages = static_cast<const GCMessageFuncs*>(services[3]);
  auto* record = static_cast<GCMeshEditTool*>(local);
  record->instance = &tool;
  record->done = [](void*) { fakeTool().calls.push_back("done"); };
  record->end = [](void*, int) { fakeTool().calls.push_back("end"); };
  record->event = [](void*, int code) {
    fakeTool().calls.push_back("event " + std::to_string(code));
    if (code == GC_EVENT_DROP) fakeTool().testState = GC_TEST_REJECT;
  };
  record->test = [](void* instance) { return static_cast<FakeTool*>(instance)->testState; };
  record->build = &build;
  record->panel = &makePanel;
  return GC_AFUNC_OK;
}

// A non-null value that points at nothing; the descriptor's shutdown callback ignores its
// argument, so it is not dereferenced.
inline void* startup() { return reinterpret_cast<void*>(std::uintptr_t{1}); }

inline const GCServerTag kTags[] = {{"Grovecraft 1.5", GC_SRVTAG_USERNAME | GC_LANGUAGE_US_ENGLISH}, {"", 0}};
inline const GCServerRecord kServers[] = {{"MeshEditTool", "Grovecraft 1.5", &activate, kTags},
                                          {nullptr, nullptr, nullptr, nullptr}};

}  // namespace fake_tool_detail

// The fake module's descriptor (fakeTool() is reset by the caller).
inline const GCModuleDescriptor* fakeToolDescriptor() {
  static const GCModuleDescriptor descriptor = {GC_MODULE_SYNC,  GC_MODULE_SYSTEM_VERSION,  GC_MODULE_MACHINE_TYPE,
                                                &fake_tool_detail::startup, [](void*) {}, fake_tool_detail::kServers};
  return &descriptor;
}

}  // namespace gc::testing
