#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/line_codec.h"

namespace zorv {

using AesKey = std::array<std::uint8_t, 32>;

// The file key of a database secret: its first 32 UTF-16 code units, each cut to its low byte,
// padded with zero bytes.
AesKey deriveKey(std::string_view secret);

// Encrypts every line with AES-256-CBC under the file's key and a fresh random IV:
// "AES_ENC:" + Base64(IV ‖ ciphertext).
class AesDbCodec final : public LineCodec {
 public:
  explicit AesDbCodec(std::string_view secret) : key_(deriveKey(secret)) {}
  explicit AesDbCodec(const AesKey& key) : key_(key) {}

  std::string signature() const override { return "aes-256-cbc"; }
  // Throws std::runtime_error when encryption fails; a line is never written unencrypted.
  std::string encode(std::string_view jsonText) const override;
  // Text without the prefix comes back as it is; text that does not decrypt to JSON text comes
  // back unchanged.
  std::string decode(std::string_view line) const override;
  void decodeInto(std::string_view line, std::string& text) const override;

 private:
  // The JSON text of an encrypted line, written into `plain`; false when the line is not one.
  bool decrypt(std::string_view line, std::string& plain) const;

  AesKey key_;
};

}  // namespace zorv
