#pragma once

#include <cstdint>
#include <string>

namespace zorv {

// Characters in one author sheet, the publishers' measure of a text's length.
inline constexpr double kCharactersPerAuthorSheet = 40000;

// The author sheets of a text of `characters` characters, with the pattern "#,###.0" in the
// default locale: 100,000 characters give "2.5".
std::string formatAuthorSheets(std::int64_t characters);

}  // namespace zorv
