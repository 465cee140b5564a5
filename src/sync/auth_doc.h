#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "documents/db_doc.h"
#include "documents/json.h"
#include "sync/disk_type.h"

namespace zorv {

// One linked cloud account. It holds OAuth tokens and the account's secret key, so its only
// complete text form is the stored JSON; the stream form hides every secret.
struct AuthDoc : DBDoc {
  std::string token;
  std::optional<std::string> refresh{};
  std::optional<DiskType> diskType{};
  std::string login;
  std::optional<std::string> avatar{};  // Base64 of the picture's file bytes
  std::optional<std::string> key{};

  // A new account: the id is login + "@" + the disk's name; created and updated now.
  static AuthDoc init(std::optional<std::string> avatar, DiskType diskType, std::string login,
                      std::optional<std::string> refresh, std::string token);

  // Every key in record order; unset values are null.
  Json toJson() const;
  // Texts missing or null read as empty; a wrong kind of value throws TypeError. An unknown disk
  // name reads as none.
  static AuthDoc fromJson(const Json& json);

  bool hasKey() const { return key && !key->empty(); }
  // A copy with the key replaced (none removes it), updated now.
  AuthDoc withKey(std::optional<std::string> newKey) const;

  bool operator==(const AuthDoc&) const = default;
};

// For diagnostics and test failures: id, disk and login, never a token or the key.
std::ostream& operator<<(std::ostream& out, const AuthDoc& auth);

}  // namespace zorv
