#pragma once

#include <stdexcept>
#include <string>

namespace zorv {

// A disk answered, but not in a form the client can use (bad JSON, a missing or wrong field,
// an unexpected status). The text names the step and the status, never the answer's body.
class DiskAnswerError : public std::runtime_error {
 public:
  explicit DiskAnswerError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace zorv
