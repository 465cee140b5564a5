#include "storage/aes_db_codec.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <simdjson.h>
#include <unicode/utf16.h>

#include <array>
#include <climits>
#include <memory>
#include <optional>
#include <stdexcept>

#include "documents/base64.h"
#include "documents/unicode_text.h"

namespace zorv {
namespace {

constexpr std::string_view kPrefix = "AES_ENC:";
constexpr std::size_t kIvSize = 16;
constexpr std::size_t kBlockSize = 16;
// Decoding buffers up to this size stay for the next line.
constexpr std::size_t kKeptBufferBytes = std::size_t{1} << 20;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext() {
  return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

// Fetched once: OpenSSL 3 otherwise looks the algorithm up again for every line.
const EVP_CIPHER* aes256Cbc() {
  static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
  if (cipher == nullptr)
    throw std::runtime_error("AES-256-CBC is not available");
  return cipher;
}

const unsigned char* bytesOf(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

unsigned char* bytesOf(std::string& text) {
  return reinterpret_cast<unsigned char*>(text.data());
}

// Accepts exactly one JSON value in well-formed UTF-8. simdjson keeps the check far below the
// cost of decryption when a large database is opened; its buffer needs padding past the end.
bool isJsonText(std::string& text) {
  thread_local simdjson::dom::parser parser;
  text.reserve(text.size() + simdjson::SIMDJSON_PADDING);
  return parser.parse(text).error() == simdjson::SUCCESS;
}

// IV ‖ ciphertext into plaintext, written into `plain`.
bool decryptLine(const AesKey& key, std::string_view bytes, std::string& plain) {
  if (bytes.size() < kIvSize + kBlockSize || (bytes.size() - kIvSize) % kBlockSize != 0)
    return false;
  thread_local const CipherContext context = newContext();
  const auto* iv = bytesOf(bytes);
  const int cipherLength = static_cast<int>(bytes.size() - kIvSize);
  plain.resize(static_cast<std::size_t>(cipherLength) + kBlockSize);
  int written = 0;
  int finalWritten = 0;
  if (!context || EVP_DecryptInit_ex(context.get(), aes256Cbc(), nullptr, key.data(), iv) != 1 ||
      EVP_DecryptUpdate(context.get(), bytesOf(plain), &written, iv + kIvSize, cipherLength) != 1 ||
      EVP_DecryptFinal_ex(context.get(), bytesOf(plain) + written, &finalWritten) != 1) {
    return false;
  }
  plain.resize(static_cast<std::size_t>(written + finalWritten));
  return true;
}

}  // namespace

AesKey deriveKey(std::string_view secret) {
  AesKey key{};
  std::size_t count = 0;
  const auto put = [&](std::uint16_t unit) {
    if (count < key.size())
      key[count++] = static_cast<std::uint8_t>(unit & 0xFF);
  };
  forEachCodePoint(secret, [&](UChar32 c) {
    if (U_IS_BMP(c)) {
      put(static_cast<std::uint16_t>(c));
    } else {
      put(U16_LEAD(c));
      put(U16_TRAIL(c));
    }
  });
  return key;
}

std::string AesDbCodec::encode(std::string_view jsonText) const {
  if (jsonText.size() > static_cast<std::size_t>(INT_MAX) - kBlockSize)
    throw std::runtime_error("line too long to encrypt");
  std::string bytes(kIvSize + jsonText.size() + kBlockSize, '\0');
  unsigned char* iv = bytesOf(bytes);
  if (RAND_bytes(iv, static_cast<int>(kIvSize)) != 1)
    throw std::runtime_error("the secure random source failed");

  const CipherContext context = newContext();
  int written = 0;
  int finalWritten = 0;
  if (!context || EVP_EncryptInit_ex(context.get(), aes256Cbc(), nullptr, key_.data(), iv) != 1 ||
      EVP_EncryptUpdate(context.get(), iv + kIvSize, &written, bytesOf(jsonText),
                        static_cast<int>(jsonText.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), iv + kIvSize + written, &finalWritten) != 1) {
    throw std::runtime_error("AES encryption of a database line failed");
  }
  bytes.resize(kIvSize + static_cast<std::size_t>(written + finalWritten));
  return std::string(kPrefix) + encodeBase64(bytes);
}

bool AesDbCodec::decrypt(std::string_view line, std::string& plain) const {
  if (!line.starts_with(kPrefix))
    return false;
  // Reused across the lines of a file, like the buffer the caller hands in; one grown for a
  // huge line is let go.
  thread_local std::string bytes;
  const bool decrypted =
      decodeBase64Into(line.substr(kPrefix.size()), bytes) && decryptLine(key_, bytes, plain);
  if (bytes.capacity() > kKeptBufferBytes)
    std::string().swap(bytes);
  return decrypted && isJsonText(plain);
}

std::string AesDbCodec::decode(std::string_view line) const {
  std::string text;
  decodeInto(line, text);
  return text;
}

void AesDbCodec::decodeInto(std::string_view line, std::string& text) const {
  if (!decrypt(line, text))
    text.assign(line);
}

}  // namespace zorv
