#pragma once

#include <stdexcept>
#include <string>

namespace zorv {

// A value of the wrong kind where a record expects text, an object or a boolean.
class TypeError : public std::runtime_error {
 public:
  explicit TypeError(const std::string& message) : std::runtime_error(message) {}
};

// Text that does not have the form an operation requires (a timestamp, a group value, ...).
class FormatError : public std::runtime_error {
 public:
  explicit FormatError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace zorv
