/*
 * Reads members of a JSON object with one rule for absence: member() turns a missing key into
 * null, so the typed readers test for null alone. Any other kind than the expected one ends in
 * wrongKind, which throws.
 */
#include "documents/json_fields.h"

#include "runtime/errors.h"

namespace zorv {

namespace {

// For a number under "title", the message reads: "title" must be text or null, not number.
[[noreturn]] void wrongKind(const std::string& key, std::string_view expected, const Json& value) {
  throw TypeError("\"" + key + "\" must be " + std::string(expected) + ", not " +
                  value.type_name());
}

}  // namespace

const Json& requireObject(const Json& value, std::string_view what) {
  if (!value.is_object()) {
    throw TypeError(std::string(what) + " must be a JSON object, not " + value.type_name());
  }
  return value;
}

// The result refers either into `object`, which must then outlive it, or to a static null that
// lives until the program ends.
const Json& member(const Json& object, const std::string& key) {
  static const Json kNull;
  auto it = object.find(key);
  return it == object.end() ? kNull : *it;
}

// Goes through textOrNull, so a wrong kind still throws instead of becoming empty text.
std::string textOrEmpty(const Json& object, const std::string& key) {
  return textOrNull(object, key).value_or(std::string());
}

std::optional<std::string> textOrNull(const Json& object, const std::string& key) {
  const Json& value = member(object, key);
  if (value.is_null())
    return std::nullopt;
  if (!value.is_string())
    wrongKind(key, "text or null", value);
  return value.get<std::string>();
}

bool boolOrFalse(const Json& object, const std::string& key) {
  const Json& value = member(object, key);
  if (value.is_null())
    return false;
  if (!value.is_boolean())
    wrongKind(key, "a boolean or null", value);
  return value.get<bool>();
}

// Empty text stays a JSON string; only none becomes null.
Json nullableText(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json();
}

}  // namespace zorv
