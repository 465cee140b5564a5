#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "crypto/crypt_message.h"

namespace zorv {

// Shortest transfer password, counted in UTF-16 code units.
constexpr std::size_t kPasswordMinLength = 12;

// The message of the first rule the password breaks, in the order: not empty, long enough,
// an ASCII letter, an ASCII digit, a special character. None when it passes them all.
std::optional<CryptMessage> checkPassword(std::string_view password);

// The message that asks for at least kPasswordMinLength characters.
CryptMessage passwordTooShortMessage();

// Length in UTF-16 code units, the unit the rules count in.
std::size_t passwordLength(std::string_view password);

}  // namespace zorv
