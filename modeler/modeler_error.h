#pragma once

#include <stdexcept>

namespace gc::modeler {

// ModelerError: a failure the modeller reports to its user, with a message
// that names the file, field or module concerned.
struct ModelerError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace gc::modeler
