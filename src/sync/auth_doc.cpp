/*
 * Creates account records, copies them with another key, and carries them to JSON and back, the
 * `DBDoc` fields beside the account's own. The disk type travels as its name, so records already
 * stored depend on the names from `diskTypeName` staying as they are.
 */
#include "sync/auth_doc.h"

#include "documents/json_fields.h"
#include "documents/timestamp.h"

namespace zorv {

namespace {

Json diskTypeJson(const std::optional<DiskType>& type) {
  return type ? Json(std::string(diskTypeName(*type))) : Json();
}

}  // namespace

// The key stays unset, so `AuthCurrentCubit` refuses the new account until `withKey` has given it
// one.
AuthDoc AuthDoc::init(std::optional<std::string> avatar, DiskType diskType, std::string login,
                      std::optional<std::string> refresh, std::string token) {
  AuthDoc auth;
  // Login "user1" on google gives "user1@google". Formed before `login` is moved away below.
  auth.id = login + "@" + std::string(diskTypeName(diskType));
  auth.createdAt = now();
  // Copied rather than read from the clock again, so both times are equal in a new record.
  auth.updatedAt = auth.createdAt;
  auth.token = std::move(token);
  auth.refresh = std::move(refresh);
  auth.diskType = diskType;
  auth.login = std::move(login);
  auth.avatar = std::move(avatar);
  return auth;
}

Json AuthDoc::toJson() const {
  return Json{{"id", id},
              {"createdAt", createdAt},
              {"updatedAt", updatedAt},
              {"deletedAt", nullableText(deletedAt)},
              {"token", token},
              {"refresh", nullableText(refresh)},
              {"diskType", diskTypeJson(diskType)},
              {"login", login},
              {"avatar", nullableText(avatar)},
              {"key", nullableText(key)}};
}

AuthDoc AuthDoc::fromJson(const Json& json) {
  requireObject(json, "An account record");
  AuthDoc auth;
  // Assigns only the base part; the account's own fields follow one by one.
  static_cast<DBDoc&>(auth) = DBDoc::fromJson(json);
  auth.token = textOrEmpty(json, "token");
  auth.refresh = textOrNull(json, "refresh");
  if (const auto name = textOrNull(json, "diskType"))
    auth.diskType = diskTypeFromString(*name);
  auth.login = textOrEmpty(json, "login");
  auth.avatar = textOrNull(json, "avatar");
  auth.key = textOrNull(json, "key");
  return auth;
}

AuthDoc AuthDoc::withKey(std::optional<std::string> newKey) const {
  AuthDoc copy = *this;
  copy.key = std::move(newKey);
  copy.updatedAt = now();
  return copy;
}

std::ostream& operator<<(std::ostream& out, const AuthDoc& auth) {
  out << "AuthDoc{id: \"" << auth.id
      << "\", diskType: " << (auth.diskType ? diskTypeName(*auth.diskType) : "none")
      << ", login: \"" << auth.login << "\", hasKey: " << (auth.hasKey() ? "yes" : "no") << "}";
  return out;
}

}  // namespace zorv
