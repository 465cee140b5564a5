#pragma once

#include <optional>
#include <string>

namespace zorv {

// The minimal stored record; base of documents, accounts and sync records.
struct DBDoc {
  std::string id;
  std::string createdAt;
  std::string updatedAt;
  std::optional<std::string> deletedAt;

  bool operator==(const DBDoc&) const = default;
};

}  // namespace zorv
