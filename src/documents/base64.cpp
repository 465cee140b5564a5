#include "documents/base64.h"

#include <openssl/evp.h>

#include <array>
#include <climits>
#include <stdexcept>

namespace zorv {
namespace {

const unsigned char* bytesOf(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

unsigned char* bytesOf(std::string& text) {
  return reinterpret_cast<unsigned char*>(text.data());
}

// Opening a large database checks every character, so the test is one table lookup: the value
// of a character of the alphabet, -1 for any other.
constexpr std::array<signed char, 256> kBase64Values = [] {
  std::array<signed char, 256> table{};
  table.fill(-1);
  const std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i)
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
  return table;
}();

int base64Value(char c) {
  return kBase64Values[static_cast<unsigned char>(c)];
}

}  // namespace

std::string encodeBase64(std::string_view bytes) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX) / 4 * 3)
    throw std::length_error("too many bytes for Base64");
  // EVP_EncodeBlock writes a terminating NUL after the 4-character groups.
  std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
  const int length = EVP_EncodeBlock(bytesOf(text), bytesOf(bytes), static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// OpenSSL's block decoder trims white space and does not account for padding, so the form is
// checked here first.
bool decodeBase64Into(std::string_view text, std::string& bytes) {
  if (text.empty() || text.size() % 4 != 0 || text.size() > INT_MAX)
    return false;
  std::size_t padding = 0;
  if (text.back() == '=')
    padding = text[text.size() - 2] == '=' ? 2 : 1;
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    if (base64Value(text[i]) < 0)
      return false;
  }
  // The bits of the last character that padding leaves over must be zero; otherwise two texts
  // would decode to the same bytes.
  const int unusedBitsMask = padding == 2 ? 0x0F : padding == 1 ? 0x03 : 0;
  if (padding > 0 && (base64Value(text[text.size() - padding - 1]) & unusedBitsMask) != 0)
    return false;
  bytes.resize(text.size() / 4 * 3);
  const int length = EVP_DecodeBlock(bytesOf(bytes), bytesOf(text), static_cast<int>(text.size()));
  if (length < 0 || static_cast<std::size_t>(length) != bytes.size())
    return false;
  bytes.resize(bytes.size() - padding);
  return true;
}

std::optional<std::string> decodeBase64(std::string_view text) {
  std::string bytes;
  if (!decodeBase64Into(text, bytes))
    return std::nullopt;
  return bytes;
}

std::string withoutTrailingBlanks(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text;
}

}  // namespace zorv
