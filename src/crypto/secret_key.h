#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zorv {

// An account's secret key: the passphrase of its documents' cipher.
constexpr std::size_t kSecretKeyLength = 80;
// The title a handed-over key carries.
constexpr std::string_view kEncryptKeyTitle = "encryption key";
// Key files are chosen for loading by this extension.
constexpr std::string_view kKeyFileExtension = "zorv.key";

// 80 characters drawn from all 94 printable ASCII characters with the secure random source.
std::string newSecretKey();

// 64 hex digits that let two devices compare keys without showing them: SHA-256 of a fixed
// prefix and the key reversed. The prefix must never change, or fingerprints stop matching.
std::string hashOfSecretKey(std::string_view key);

// "zorv-" + yyMMdd_HHmmss (UTC, now) + ".zorv.key".
std::string keyFileName();

}  // namespace zorv
