#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// Identifiers: a base-62 time part, then for documents "-" and 18 random characters.
class ZorvId {
 public:
  // Digits, capital letters, small letters, then the printable ASCII punctuation in ASCII order.
  // The first 62 are the digits of base 62.
  static constexpr std::string_view chars =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
      "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";

  // Base-62 digits, most significant first; 0 gives the empty text.
  static std::string toRadixString(std::uint64_t value);
  // Characters drawn uniformly and independently from the first varietyLength characters of
  // chars (at most all of them) with a cryptographically secure source.
  static std::string randomString(std::size_t length, std::size_t varietyLength = chars.size());
  // The time part of the microseconds padded to 7, "-", then 18 random base-62 characters.
  static std::string customId(std::int64_t micros);
  // The time part of the current moment alone.
  static std::string customNowId();
};

// Identifiers made from a timestamp text, so the identifier and createdAt name one moment.
class Zuid {
 public:
  // None when the text is not a timestamp.
  static std::optional<std::string> fromString(std::string_view timestampText);
};

}  // namespace zorv
