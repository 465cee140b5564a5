#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "runtime/task.h"

namespace zorv {

using CryptSalt = std::array<std::uint8_t, 16>;
using CryptKey = std::array<std::uint8_t, 32>;

// The cipher of everything that leaves the device. A message is
//   version 1 ‖ salt (16) ‖ nonce (12) ‖ AES-256-GCM ciphertext of the GZIP of the UTF-8 text ‖
//   tag (16)
// in standard Base64, under a PBKDF2-HMAC-SHA256 key of the passphrase and the salt. The
// iteration count is not in the message, so ordinary and transfer instances cannot read each
// other's messages.
//
// Failures of every kind (wrong passphrase, damaged message, a failing library) give none; no
// exception leaves an operation, and nothing about the passphrase or the text is logged.
// Copies share one state; use them on the event loop only.
class ZorvCrypt {
 public:
  static constexpr int kIterations = 21000;
  static constexpr int kTransferIterations = 201000;
  static constexpr std::uint8_t kVersion = 1;
  static constexpr std::size_t kNonceSize = 12;
  static constexpr std::size_t kTagSize = 16;
  // Version, salt, nonce and tag: the shortest message (its ciphertext empty).
  static constexpr std::size_t kOverhead = 1 + sizeof(CryptSalt) + kNonceSize + kTagSize;

  // An instance for an account's documents, with a fresh salt and the key already derived
  // (off the loop).
  static Task<ZorvCrypt> create(std::string key);
  // The same for a key in transit, at the higher iteration count.
  static Task<ZorvCrypt> createForTransfer(std::string key);

  // The Base64 message carrying the text (valid UTF-8), or none.
  Task<std::optional<std::string>> encryptAesString(std::string text) const;
  // The text a Base64 message carries, or none. The key is derived for the salt in the message;
  // the last few derived keys are kept in memory, so many messages of one sender cost one
  // derivation.
  Task<std::optional<std::string>> decryptAesString(std::string text) const;

  bool forTransfer() const;

  // Shared by copies; only the .cpp knows it.
  struct State;

 private:
  explicit ZorvCrypt(std::shared_ptr<State> state) : state_(std::move(state)) {}
  static Task<ZorvCrypt> make(std::string key, bool forTransfer);

  std::shared_ptr<State> state_;
};

}  // namespace zorv
