#pragma once

#include <optional>
#include <string>

namespace zorv {

// One resource of a book, listed in its package document.
struct ManifestItem {
  std::string id;
  std::string href;
  std::string mediaType;
  std::optional<std::string> properties{};

  bool operator==(const ManifestItem&) const = default;
};

}  // namespace zorv
