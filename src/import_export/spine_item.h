#pragma once

#include <string>

namespace zorv {

// A page in the reading order, by its manifest id.
struct SpineItem {
  std::string idref;

  bool operator==(const SpineItem&) const = default;
};

}  // namespace zorv
