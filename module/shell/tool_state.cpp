/*
 * Defines the single tool state, seeding its generator from the clock during static
 * initialisation.
 */
#include "shell/tool_state.h"

#include <cstdint>
#include <ctime>

namespace gc {

namespace {
ToolState theState{.lastGrowth = {}, .generator = RandomSource{static_cast<std::uint32_t>(std::time(nullptr))}};
}  // namespace

ToolState& toolState() { return theState; }

}  // namespace gc
