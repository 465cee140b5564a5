/*
 * Reads the application's secrets from the secret store and makes the ones that are missing.
 * KeyStorage maps names to entries, and getDbSecret() and getBoxKey() build on it: read, and if
 * there is nothing, generate, save and return. Saving comes before returning, so a write that
 * throws hands out no key that would be lost later.
 */
#include "storage/key_storage.h"

#include <openssl/rand.h>

#include <stdexcept>

#include "documents/json.h"
#include "documents/json_text.h"
#include "documents/zorv_id.h"
#include "runtime/errors.h"

namespace zorv {
namespace {

// Existing entries are found by these names; with a changed one, the lookups would miss them and
// new secrets would be made.
constexpr std::string_view kDbSecretPrefix = "zorvapp_db_secret_";
constexpr std::string_view kBoxKeyName = "zorvapp_box_key";
constexpr std::size_t kDbSecretLength = 64;

// The message never quotes the text: it is key material.
BoxKey parseBoxKey(const std::string& text) {
  const FormatError malformed("the stored settings-box key is not a JSON array of 32 byte values");
  Json json;
  try {
    json = parseJsonText(text);
  } catch (const FormatError&) {
    // Replaces the parser's own error, in case that one quotes the text.
    throw malformed;
  }
  if (!json.is_array() || json.size() != BoxKey().size())
    throw malformed;
  BoxKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) {
    const Json& value = json[i];
    // The range is checked in 64 bits before the narrowing below, which would turn 256 into 0.
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
        value.get<std::int64_t>() > 255) {
      throw malformed;
    }
    key[i] = static_cast<std::uint8_t>(value.get<std::int64_t>());
  }
  return key;
}

std::string boxKeyText(const BoxKey& key) {
  Json json = Json::array();
  for (const std::uint8_t byte : key)
    json.push_back(byte);
  return json.dump();
}

}  // namespace

std::string KeyStorage::db(std::string_view name) {
  return std::string(kDbSecretPrefix) + std::string(name);
}

Task<std::optional<std::string>> KeyStorage::getDb(std::string name) {
  co_return co_await store_.read(db(name));
}

Task<void> KeyStorage::setDb(std::string name, std::string secret) {
  co_await store_.write(db(name), std::move(secret));
}

Task<std::optional<std::string>> KeyStorage::getBoxKey() {
  co_return co_await store_.read(std::string(kBoxKeyName));
}

Task<void> KeyStorage::setBoxKey(std::string text) {
  co_await store_.write(std::string(kBoxKeyName), std::move(text));
}

Task<std::string> getDbSecret(KeyStorage& keys, std::string name) {
  std::optional<std::string> secret = co_await keys.getDb(name);
  if (secret)
    co_return std::move(*secret);
  std::string made = ZorvId::randomString(kDbSecretLength);
  // Passes a copy of `made`, since the caller still needs the text.
  co_await keys.setDb(std::move(name), made);
  co_return made;
}

// A saved text that does not parse throws instead of giving way to a new key, which could not
// decode a box written under the old one.
Task<BoxKey> getBoxKey(KeyStorage& keys) {
  const std::optional<std::string> text = co_await keys.getBoxKey();
  if (text)
    co_return parseBoxKey(*text);
  BoxKey key{};
  // RAND_bytes returns 1 on success; after any other result nothing is saved.
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
    throw std::runtime_error("the secure random source failed");
  co_await keys.setBoxKey(boxKeyText(key));
  co_return key;
}

}  // namespace zorv
