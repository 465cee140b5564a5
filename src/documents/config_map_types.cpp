/*
 * Names a kind by using its enum value as an array index.
 */
#include "documents/config_map_types.h"

#include <array>
#include <cstddef>

namespace zorv {

std::string_view configMapTypeName(ConfigMapTypes type) {
  // The order must follow the enum: boolean is value 3 and finds "bool".
  static constexpr std::array<std::string_view, 14> kNames = {
      "string",     "multiline", "select",       "bool",    "strings",
      "checkbox",   "integer",   "integerInput", "decimal", "decimalInput",
      "stringList", "integers",  "integerList",  "decimals"};
  return kNames.at(static_cast<std::size_t>(type));
}

}  // namespace zorv
