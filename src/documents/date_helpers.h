#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "documents/data_direction.h"
#include "documents/db_doc.h"

namespace zorv {

// The current UTC moment as "yyMMdd_HHmmss", for file names.
std::string dateFileFormat();

// The moment (microseconds since the epoch) in UTC, formatted with an ICU date pattern in the
// default locale, then lower-cased in that locale. Throws FormatError for a pattern ICU refuses.
std::string dateTimeFormat(std::int64_t micros, std::string_view pattern);
// dateTimeFormat of the moment a timestamp text names, as stored (UTC); none when it does not
// parse.
std::optional<std::string> dateStringFormat(std::string_view timestampText,
                                            std::string_view pattern);
// createdAt and updatedAt through dateStringFormat.
std::pair<std::optional<std::string>, std::optional<std::string>> formatCreatedUpdated(
    const DBDoc& doc, std::string_view pattern);

// The earlier moment plus half the difference (whole microseconds, rounded down).
std::optional<std::string> dateAverage(std::string_view first, std::string_view second);
// One hour before.
std::optional<std::string> calcDateBefore(std::string_view timestampText);
// Download when the first moment is before the second, upload when after, else equal.
DataDirection compareDates(std::string_view first, std::string_view second);

}  // namespace zorv
