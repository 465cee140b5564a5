#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "documents/json.h"

namespace zorv {

// A secret key as it is shown and handed to another device.
struct EncryptKey {
  std::optional<std::string> id{};  // the account the key belongs to
  std::optional<std::string> key{};
  std::optional<std::string> title{};

  static EncryptKey empty() { return {}; }

  // "id", "key", "title" in this order; unset values are null.
  Json toJson() const;
  // The compact JSON text.
  std::string toString() const;
  // Each value in its text form (5 gives "5"); absent or null is unset. Throws TypeError for
  // anything but an object.
  static EncryptKey fromJson(const Json& json);
  // Throws FormatError for text that is not JSON, TypeError for JSON that is not an object.
  static EncryptKey fromString(std::string_view text);

  bool hasKey() const { return key && !key->empty(); }
  // The fingerprint of the key; unset without a key.
  std::optional<std::string> hash() const;

  bool operator==(const EncryptKey&) const = default;
};

// For diagnostics and test failures: id, title and fingerprint, never the key.
std::ostream& operator<<(std::ostream& out, const EncryptKey& key);

}  // namespace zorv
