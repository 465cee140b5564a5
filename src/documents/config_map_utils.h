#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// Readers of config-map stored texts. They never throw: a text that does not read as the kind
// gives none.
class ConfigMapUtils {
 public:
  ConfigMapUtils() = delete;

  // The decoded JSON string; none for JSON null and anything that is not a JSON string.
  static std::optional<std::string> parseString(std::string_view text);
  // True exactly when the text is "true".
  static bool parseBool(std::string_view text);
  // The whole text as a decimal integer with an optional leading "-".
  static std::optional<std::int64_t> parseInt(std::string_view text);
  // The whole text as a finite decimal number.
  static std::optional<double> parseDouble(std::string_view text);
  // A JSON array whose elements are all of the kind.
  static std::optional<std::vector<std::string>> parseStringList(std::string_view text);
  static std::optional<std::vector<std::int64_t>> parseIntList(std::string_view text);
  // Integers count as decimals.
  static std::optional<std::vector<double>> parseDoubleList(std::string_view text);

  // What a number input lets through as it is typed: an optional leading "-", digits and, for
  // decimals, one point.
  static bool isNumberInput(std::string_view text, bool decimal);
};

}  // namespace zorv
