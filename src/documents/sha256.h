#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zorv {

// SHA-256 digests as 64 lower-case hexadecimal digits.
std::string sha256FromBytes(std::span<const std::uint8_t> bytes);
// Of the text's UTF-8 bytes as they are.
std::string sha256FromString(std::string_view text);

}  // namespace zorv
