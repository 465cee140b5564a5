#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// The canonical timestamp text of a moment (microseconds since the epoch, UTC), for example
// "2025-03-01 10:20:30.123456Z" or "2025-03-01 10:20:30.123Z" when the microseconds within the
// millisecond are zero. Moments before the year 0001 or after 9999 are written as the first or
// last moment of that range.
std::string formatTimestamp(std::int64_t micros);

// Reads the canonical form and the usual ISO 8601 forms ("T" or a space between date and time,
// zero to six or more fraction digits, "Z", a numeric offset, or a date alone). A text without
// zone names a UTC moment. None when the text does not name a valid moment or names one outside
// the UTC years 0001..9999.
std::optional<std::int64_t> parseTimestamp(std::string_view text);

// The current moment of the current clock as a timestamp text.
std::string now();

}  // namespace zorv
