/*
 * Builds identifiers from a moment written in base 62 and, for document identifiers, a random
 * suffix. Zuid parses a timestamp text and hands the microseconds to ZorvId::customId, which joins
 * the two parts.
 */
#include "documents/zorv_id.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "documents/timestamp.h"
#include "runtime/clock.h"

namespace zorv {
namespace {

constexpr std::size_t kBase = 62;
constexpr std::size_t kTimePartWidth = 7;
constexpr std::size_t kRandomPartLength = 18;

std::string timePart(std::int64_t micros) {
  // Moments before the epoch have no base-62 digits; they share the epoch's time part.
  std::string digits =
      ZorvId::toRadixString(static_cast<std::uint64_t>(std::max<std::int64_t>(micros, 0)));
  // Moment 0 has no digits at all and becomes seven zeros. Present-day moments already have nine
  // digits and pass unchanged.
  if (digits.size() < kTimePartWidth)
    digits.insert(0, kTimePartWidth - digits.size(), '0');
  return digits;
}

}  // namespace

std::string ZorvId::toRadixString(std::uint64_t value) {
  std::string digits;
  // Remainders come out least significant first, hence the reversal: 125 yields "1", then "2", and
  // ends as "21".
  for (; value > 0; value /= kBase)
    digits.push_back(chars[value % kBase]);
  std::reverse(digits.begin(), digits.end());
  return digits;
}

std::string ZorvId::randomString(std::size_t length, std::size_t varietyLength) {
  const std::size_t variety = std::min(varietyLength, chars.size());
  if (length == 0)
    return {};
  if (variety == 0)
    throw std::invalid_argument("randomString needs at least one character");

  // Bytes at or above the largest multiple of the variety are dropped, so every character is
  // equally likely.
  const unsigned limit = 256 - 256 % variety;
  std::string result;
  result.reserve(length);
  std::array<unsigned char, 128> bytes;
  while (result.size() < length) {
    // A failure throws, so no identifier is made from an unfilled buffer.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
      throw std::runtime_error("the secure random source failed");
    }
    for (const unsigned char byte : bytes) {
      // With variety 62 the limit is 256 - 8 = 248, so bytes 248 to 255 are skipped; without this
      // the first eight characters would appear more often.
      if (byte >= limit)
        continue;
      result.push_back(chars[byte % variety]);
      if (result.size() == length)
        break;
    }
  }
  return result;
}

std::string ZorvId::customId(std::int64_t micros) {
  return timePart(micros) + '-' + randomString(kRandomPartLength, kBase);
}

std::string ZorvId::customNowId() {
  return timePart(currentClock().nowMicros());
}

std::optional<std::string> Zuid::fromString(std::string_view timestampText) {
  const auto micros = parseTimestamp(timestampText);
  if (!micros)
    return std::nullopt;
  return ZorvId::customId(*micros);
}

}  // namespace zorv
