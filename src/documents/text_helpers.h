#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/json.h"

namespace zorv {

// The text form of a JSON value: a string as it is, anything else as its compact JSON text
// (null gives "null", 5 gives "5").
std::string jsonToText(const Json& value);

// Same keys in the same order, every value turned into its text form; null values stay null.
Json stringifyMapValues(const Json& map);

// A title is one line: every line break (CR LF counts as one) and every other control character
// (C0, DEL, C1, U+2028, U+2029) becomes a space; all other bytes stay as they are.
std::string singleLineTitle(std::string_view text);

// Trimmed, every run of white space removed, lower-cased; for comparing and searching.
std::string simplifyString(std::string_view text);

struct WordsAndCharacters {
  std::int64_t characters = 0;
  std::string charactersText;
  std::int64_t words = 0;
  std::string wordsText;

  bool operator==(const WordsAndCharacters&) const = default;
};

// Characters: UTF-16 code units without line feeds and carriage returns. Words: runs of Unicode
// letters and digits. Both also formatted with the default locale's grouping.
WordsAndCharacters countWordsAndCharacters(std::string_view text);
WordsAndCharacters countWordsAndCharactersOfList(const std::vector<std::string>& texts);

// The UTF-16 code units in reverse order (an unpaired surrogate becomes U+FFFD in UTF-8).
std::string reverseString(std::string_view text);

// Every occurrence of `from` (not empty) replaced by `to`, left to right and without overlaps.
std::string replaceAll(std::string text, std::string_view from, std::string_view to);

// The parts with the separator between each two.
std::string joinTexts(const std::vector<std::string>& parts, std::string_view separator);

// The parts joined with the platform's path separator; empty parts add nothing, and an
// absolute part starts the path afresh.
std::string pathJoin(const std::vector<std::string>& parts);

}  // namespace zorv
