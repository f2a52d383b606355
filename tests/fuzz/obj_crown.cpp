// Fuzz target: crown text through the modeller's own OBJ reader. A bad crown
// must be refused with a ModelerError; any other way out is a fault.

#include <cstdint>

#include "fuzz/support/crown_check.h"
#include "modeler/modeler_error.h"
#include "modeler/obj_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    gc::fuzz::checkCrown(gc::modeler::parseObjCrown(text, "fuzz.obj"));
  } catch (const gc::modeler::ModelerError&) {
    // A refused crown is the reader doing its job.
  }
  return 0;
}
