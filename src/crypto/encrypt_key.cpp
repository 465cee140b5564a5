/*
 * Converts an EncryptKey to and from JSON and prints it for diagnostics. The text from toString
 * contains the key itself, while operator<< shows only its fingerprint, so the two are not
 * interchangeable in logs.
 */
#include "crypto/encrypt_key.h"

#include "crypto/secret_key.h"
#include "documents/json_text.h"
#include "documents/text_helpers.h"
#include "runtime/errors.h"

namespace zorv {
namespace {

Json textOrNull(const std::optional<std::string>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// Treats null like an absent field, which is what lets the nulls written by toJson read back as
// unset values.
std::optional<std::string> textOf(const Json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || found->is_null())
    return std::nullopt;
  return jsonToText(*found);
}

}  // namespace

Json EncryptKey::toJson() const {
  return Json{{"id", textOrNull(id)}, {"key", textOrNull(key)}, {"title", textOrNull(title)}};
}

std::string EncryptKey::toString() const {
  return toJson().dump();
}

EncryptKey EncryptKey::fromJson(const Json& json) {
  if (!json.is_object())
    throw TypeError("an encryption key must be a JSON object");
  return EncryptKey{
      .id = textOf(json, "id"), .key = textOf(json, "key"), .title = textOf(json, "title")};
}

EncryptKey EncryptKey::fromString(std::string_view text) {
  return fromJson(parseJsonText(text));
}

std::optional<std::string> EncryptKey::hash() const {
  // Tests for an unset key, not hasKey(), so a key that is set but empty goes on to be hashed.
  if (!key)
    return std::nullopt;
  return hashOfSecretKey(*key);
}

std::ostream& operator<<(std::ostream& out, const EncryptKey& key) {
  return out << "EncryptKey{id: " << key.id.value_or("(unset)")
             << ", title: " << key.title.value_or("(unset)")
             << ", fingerprint: " << key.hash().value_or("(no key)") << "}";
}

}  // namespace zorv
