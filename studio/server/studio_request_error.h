#pragma once

#include <stdexcept>
#include <string>

namespace gc::cli {

// A request the studio refuses, with the HTTP status it answers with and a
// message for the user. A refused request changes nothing.
struct StudioRequestError : std::runtime_error {
  StudioRequestError(int httpStatus, const std::string& message) : std::runtime_error(message), status(httpStatus) {}
  int status;
};

}  // namespace gc::cli
