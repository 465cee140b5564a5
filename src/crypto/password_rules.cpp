/*
 * Tests a transfer password rule by rule and answers with the message of the first rule it breaks.
 * Length is counted over decoded code points, while the character classes are tested on the raw
 * UTF-8 bytes.
 */
#include "crypto/password_rules.h"

#include <algorithm>
#include <string>

#include "documents/unicode_text.h"

namespace zorv {
namespace {

constexpr std::string_view kSpecialCharacters = "!@#$%^&*(),.?\":{}|<>/";

bool hasAny(std::string_view password, bool (*test)(char)) {
  return std::any_of(password.begin(), password.end(), test);
}

bool isAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isSpecial(char c) {
  return kSpecialCharacters.find(c) != std::string_view::npos;
}

CryptMessage withMinLength(std::string key) {
  return CryptMessage{.key = std::move(key),
                      .params = {{"minLen", std::to_string(kPasswordMinLength)}}};
}

}  // namespace

std::size_t passwordLength(std::string_view password) {
  std::size_t units = 0;
  // A code point above 0xFFFF needs a surrogate pair in UTF-16 and counts as two, so six such
  // emoji already reach the minimum of 12.
  forEachCodePoint(password, [&units](UChar32 c) { units += c > 0xFFFF ? 2 : 1; });
  return units;
}

CryptMessage passwordTooShortMessage() {
  return withMinLength("app.crypt.minLen");
}

std::optional<CryptMessage> checkPassword(std::string_view password) {
  // Asked before the length, because an empty password is also too short and would otherwise get
  // that message.
  if (password.empty())
    return withMinLength("app.crypt.desc");
  if (passwordLength(password) < kPasswordMinLength)
    return passwordTooShortMessage();
  // Bytes of multi-byte UTF-8 sequences are all >= 0x80, so byte tests see ASCII only.
  if (!hasAny(password, isAsciiLetter))
    return CryptMessage{.key = "app.crypt.letters"};
  if (!hasAny(password, isAsciiDigit))
    return CryptMessage{.key = "app.crypt.numbers"};
  if (!hasAny(password, isSpecial))
    return CryptMessage{.key = "app.crypt.specCharacters"};
  return std::nullopt;
}

}  // namespace zorv
