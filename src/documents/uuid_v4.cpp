/*
 * Fills 16 bytes from OpenSSL's random generator, fixes six of their bits and writes them as
 * dashed hex text.
 */
#include "documents/uuid_v4.h"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace zorv {

std::string uuidV4() {
  std::array<unsigned char, 16> bytes{};
  // Without this check a failed draw would yield the same id from the zeroed array.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
    throw std::runtime_error("no random bytes");
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  // 0xFF becomes 0xBF, so this byte's first digit is 8, 9, a or b.
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10)
      text += '-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace zorv
