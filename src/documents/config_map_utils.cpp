/*
 * Turns stored texts into typed values, with none standing for a text that does not fit. Strings
 * and lists are decoded as JSON, while single numbers go through from_chars and must use up the
 * whole text. The list readers share one loop and differ only in the function that accepts or
 * refuses an element.
 */
#include "documents/config_map_utils.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "documents/json.h"

namespace zorv {

namespace {

// The decoded JSON array, or none for anything else (invalid JSON included).
std::optional<Json> parseArray(std::string_view text) {
  // With exceptions off, invalid JSON gives a discarded value, which is not an array and so fails
  // the next check.
  Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_array())
    return std::nullopt;
  return json;
}

// Every element read by `read`; none as soon as one does not read.
template <typename T, typename Read>
std::optional<std::vector<T>> parseList(std::string_view text, Read read) {
  auto array = parseArray(text);
  if (!array)
    return std::nullopt;
  std::vector<T> items;
  items.reserve(array->size());
  for (const auto& element : *array) {
    std::optional<T> item = read(element);
    // One bad element voids the whole list; skipping it would shift the later ones unnoticed.
    if (!item)
      return std::nullopt;
    items.push_back(std::move(*item));
  }
  return items;
}

// from_chars over the whole text; a partial match is a failure.
template <typename T>
std::optional<T> parseWhole(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  // Takes no leading blank or "+". For "12a" it stops at the "a", so ptr is not the end and the
  // result is none; an empty or overflowing text sets the error.
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || ptr != end)
    return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> ConfigMapUtils::parseString(std::string_view text) {
  Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_string())
    return std::nullopt;
  return json.get<std::string>();
}

bool ConfigMapUtils::parseBool(std::string_view text) {
  return text == "true";
}

std::optional<std::int64_t> ConfigMapUtils::parseInt(std::string_view text) {
  return parseWhole<std::int64_t>(text);
}

std::optional<double> ConfigMapUtils::parseDouble(std::string_view text) {
  auto value = parseWhole<double>(text);
  // from_chars also reads "inf" and "nan", which are refused here.
  if (!value || !std::isfinite(*value))
    return std::nullopt;
  return value;
}

std::optional<std::vector<std::string>> ConfigMapUtils::parseStringList(std::string_view text) {
  return parseList<std::string>(text, [](const Json& element) -> std::optional<std::string> {
    if (!element.is_string())
      return std::nullopt;
    return element.get<std::string>();
  });
}

std::optional<std::vector<std::int64_t>> ConfigMapUtils::parseIntList(std::string_view text) {
  return parseList<std::int64_t>(text, [](const Json& element) -> std::optional<std::int64_t> {
    // Parsed non-negative integers are held as unsigned, so this branch takes the negative ones. A
    // number such as 1.0 is a float and matches neither branch.
    if (element.is_number_integer() && !element.is_number_unsigned()) {
      return element.get<std::int64_t>();
    }
    // The bound is checked before the cast: 9223372036854775807 passes, one more gives none.
    if (element.is_number_unsigned() &&
        element.get<std::uint64_t>() <=
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(element.get<std::uint64_t>());
    }
    return std::nullopt;
  });
}

std::optional<std::vector<double>> ConfigMapUtils::parseDoubleList(std::string_view text) {
  return parseList<double>(text, [](const Json& element) -> std::optional<double> {
    if (!element.is_number())
      return std::nullopt;
    return element.get<double>();
  });
}

// Judges unfinished input, so the empty text, "-" and "-." pass although parseInt and parseDouble
// refuse them.
bool ConfigMapUtils::isNumberInput(std::string_view text, bool decimal) {
  if (text.starts_with('-'))
    text.remove_prefix(1);
  bool point = false;
  for (const char c : text) {
    if (c == '.' && decimal && !point) {
      point = true;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

}  // namespace zorv
