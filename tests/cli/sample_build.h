#pragma once

// One build of the plug-in over a sample crown, as the command makes it.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/parameter_value.h"
#include "modeler/crown_reader.h"
#include "modeler/host.h"
#include "modeler/module_loader.h"
#include "modeler/tool_session.h"

namespace gc::cli::testing {

#ifdef GC_PLUGIN_PATH

// What the build left: the foreground layer and, when asked for, the output
// trees the module reported.
struct SampleBuild {
  modeler::ForegroundLayer layer;
  std::optional<modeler::OutputTrees> trees;
};

// Builds samples/crown with the loadable module after the FIELD=VALUE sets,
// Manual picked until the tool asks to build; without askTrees the report
// service is withheld, as without --leaves.
inline SampleBuild buildSample(const std::string& crown, const std::vector<std::string>& sets, bool askTrees) {
  std::ostringstream messages;
  modeler::Host host({&messages, &messages, false});
  if (!askTrees) host.withhold(GC_SERVICE_GROWTH_REPORT);
  host.growthReport().ask(false, askTrees);
  host.background().push_back(modeler::readCrown(std::string(GC_SOURCE_DIR) + "/samples/" + crown));
  const modeler::LoadedModule module = modeler::LoadedModule::open(GC_PLUGIN_PATH);
  modeler::ToolSession session(host, module);
  for (const std::string& set : sets) {
    const ParameterEdit edit = parseParameterAssignment(set);
    session.set(edit.field->controlId, edit.value);
  }
  for (int pick = 0; pick < 2 && session.testAnswer() != GC_TEST_UPDATE; ++pick) {
    session.set(parameterNamed("refreshMode").controlId, std::int32_t{0});
  }
  const std::optional<modeler::BuildOutcome> outcome = session.poll();
  EXPECT_TRUE(outcome && outcome->accepted);
  SampleBuild build{host.foreground(), host.growthReport().outputTrees()};
  session.close();
  return build;
}

#endif

}  // namespace gc::cli::testing
