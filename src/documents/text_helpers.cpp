/*
 * Gathers the text routines that documents share: JSON to text, counting, titles, search forms,
 * reversing and joining. Input is UTF-8. Counting and reversing decode it to code points and work
 * in UTF-16 units, while the title and plain ASCII paths compare bytes directly.
 */
#include "documents/text_helpers.h"

#include <unicode/numberformatter.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <filesystem>

#include "documents/unicode_text.h"
#include "runtime/errors.h"

namespace zorv {
namespace {

struct Counts {
  std::int64_t characters = 0;
  std::int64_t words = 0;
};

// Adds to the totals, so one Counts can serve several texts. Characters are UTF-16 units, which
// makes a code point above U+FFFF count as two, and a word is an unbroken run of letters or
// digits. "a1 b\n" adds 4 characters and 2 words, as line breaks are not counted.
void addCounts(std::string_view text, Counts& counts) {
  bool inWord = false;
  forEachCodePoint(text, [&](UChar32 c) {
    if (c != '\n' && c != '\r')
      counts.characters += U16_LENGTH(c);
    const bool wordChar = isLetterOrDigit(c);
    if (wordChar && !inWord)
      ++counts.words;
    inWord = wordChar;
  });
}

std::string formatCount(std::int64_t count) {
  UErrorCode status = U_ZERO_ERROR;
  // ICU calls do nothing once `status` holds a failure, so the single check below covers both
  // steps; on failure the count is shown as plain digits.
  const icu::UnicodeString text = icu::number::NumberFormatter::withLocale(defaultIcuLocale())
                                      .formatInt(count, status)
                                      .toString(status);
  if (U_FAILURE(status))
    return std::to_string(count);
  std::string utf8;
  text.toUTF8String(utf8);
  return utf8;
}

WordsAndCharacters withTexts(const Counts& counts) {
  return {counts.characters, formatCount(counts.characters), counts.words,
          formatCount(counts.words)};
}

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

// A string comes back without quotes, so the string "5" and the number 5 give the same text.
std::string jsonToText(const Json& value) {
  if (value.is_string())
    return value.get<std::string>();
  // Outside JSON may hold invalid UTF-8, which a strict dump refuses.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// {"a": 1, "b": "x", "c": null} becomes {"a": "1", "b": "x", "c": null}. Null is kept so that
// callers can tell a field without a value from one holding text.
Json stringifyMapValues(const Json& map) {
  if (!map.is_object())
    throw TypeError("Expected a JSON object, got " + std::string(map.type_name()));
  Json result = Json::object();
  for (const auto& [key, value] : map.items()) {
    result[key] = value.is_null() ? Json() : Json(jsonToText(value));
  }
  return result;
}

// Each line break or control character becomes one space, and nothing is trimmed or merged:
// "a\r\nb" gives "a b", but "a\n\nb" gives two spaces. The multi-byte cases must come before the
// test for ordinary bytes, which would let 0xC2 and 0xE2 through.
std::string singleLineTitle(std::string_view text) {
  std::string title;
  title.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const auto next = [&text, i](std::size_t ahead) {
      // Past the end this gives 0, which matches none of the sequences, so a text cut in
      // mid-character needs no extra check.
      return i + ahead < text.size() ? static_cast<unsigned char>(text[i + ahead]) : 0U;
    };
    if (byte == '\r' && next(1) == '\n') {
      ++i;
    } else if (byte == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) {
      ++i;  // C1 controls, U+0085 NEXT LINE among them
    } else if (byte == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) {
      i += 2;  // LINE SEPARATOR, PARAGRAPH SEPARATOR
    } else if (byte >= 0x20 && byte != 0x7F) {
      title += text[i];
      continue;
    }
    title += ' ';
  }
  return title;
}

std::string simplifyString(std::string_view text) {
  // Search runs this over every note body, so plain ASCII skips the Unicode machinery.
  if (isAscii(text)) {
    std::string simple(text.size(), '\0');
    std::size_t length = 0;
    for (const char c : text) {
      // The range from '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage
      // return. "A b\tC" becomes "abc".
      if (c == ' ' || (c >= '\t' && c <= '\r'))
        continue;
      simple[length++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    simple.resize(length);
    return simple;
  }
  return toLowerUtf8(withoutWhiteSpace(text));
}

WordsAndCharacters countWordsAndCharacters(std::string_view text) {
  Counts counts;
  addCounts(text, counts);
  return withTexts(counts);
}

WordsAndCharacters countWordsAndCharactersOfList(const std::vector<std::string>& texts) {
  Counts counts;
  // Each text starts outside a word, so "ab" and "cd" count as two words though nothing stands
  // between them.
  for (const auto& text : texts)
    addCounts(text, counts);
  return withTexts(counts);
}

// Turns around UTF-16 units rather than bytes, so a letter of several UTF-8 bytes such as "é"
// stays whole: "aé" gives "éa".
std::string reverseString(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  forEachCodePoint(text, [&](UChar32 c) {
    if (U_IS_BMP(c)) {
      units.push_back(static_cast<char16_t>(c));
    } else {
      units.push_back(U16_LEAD(c));
      units.push_back(U16_TRAIL(c));
    }
  });
  std::reverse(units.begin(), units.end());

  std::string reversed;
  reversed.reserve(text.size());
  const auto length = static_cast<std::int64_t>(units.size());
  for (std::int64_t i = 0; i < length;) {
    UChar32 c;
    // The macro moves `i` on by one or two units, which is why the loop head has no step. An
    // unpaired surrogate is read as U+FFFD.
    U16_NEXT_OR_FFFD(units.data(), i, length, c);
    appendUtf8(reversed, c);
  }
  return reversed;
}

std::string pathJoin(const std::vector<std::string>& parts) {
  // Empty parts add nothing; an absolute part starts the path afresh.
  std::filesystem::path path;
  for (const auto& part : parts) {
    if (!part.empty())
      path /= part;
  }
  return path.string();
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  std::string result;
  std::size_t start = 0;
  std::size_t found = text.find(from);
  if (found == std::string::npos)
    return text;
  result.reserve(text.size());
  while (found != std::string::npos) {
    result.append(text, start, found - start);
    result += to;
    // The search goes on behind the match and never looks at inserted text: replacing "aa" with
    // "a" in "aaa" gives "aa".
    start = found + from.size();
    found = text.find(from, start);
  }
  result.append(text, start);
  return result;
}

// Empty parts keep their separators, unlike in pathJoin: "a", "" and "b" joined with "," give
// "a,,b".
std::string joinTexts(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0)
      text += separator;
    text += parts[i];
  }
  return text;
}

}  // namespace zorv
