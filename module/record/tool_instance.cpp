/*
 * Holds the process-wide record and hands out references to it.
 */
#include "record/tool_instance.h"

namespace gc {

namespace {
ToolInstance theInstance{};
}  // namespace

ToolInstance& toolInstance() { return theInstance; }

}  // namespace gc
