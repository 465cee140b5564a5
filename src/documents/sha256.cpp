/*
 * Hashes bytes with OpenSSL's one-shot call and spells the digest in hexadecimal; a failed call
 * throws std::runtime_error.
 */
#include "documents/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace zorv {

std::string sha256FromBytes(std::span<const std::uint8_t> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &digestLength, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 digest failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(digestLength * 2);
  for (unsigned int i = 0; i < digestLength; ++i) {
    // The high half goes first and each byte gives two digits, so 0x0A becomes "0a" and keeps its
    // leading zero.
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0x0F]);
  }
  return hex;
}

std::string sha256FromString(std::string_view text) {
  return sha256FromBytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace zorv
