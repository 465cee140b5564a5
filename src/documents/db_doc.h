#pragma once

#include <optional>
#include <string>

#include "documents/json.h"

namespace zorv {

// The minimal stored record; base of documents, accounts and sync records.
struct DBDoc {
  std::string id;
  std::string createdAt;
  std::string updatedAt;
  std::optional<std::string> deletedAt;

  // Reads "id", "createdAt", "updatedAt" and "deletedAt" of a record; the value must be an
  // object (each record kind checks that with its own name). A wrong kind of value throws
  // TypeError.
  static DBDoc fromJson(const Json& json);

  bool operator==(const DBDoc&) const = default;
};

}  // namespace zorv
