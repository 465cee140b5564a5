#pragma once

#include <string_view>

namespace zorv {

// Kinds of config-map fields. The first five are the ones the book settings use.
enum class ConfigMapTypes {
  string,     // JSON text of a string, one-line input
  multiline,  // JSON text of a string, multi-line input
  select,     // JSON text of the chosen option key
  boolean,    // "true" or "false", a switch
  strings,    // JSON text of an array of strings
  checkbox,   // "true" or "false", a check box
  integer,
  integerInput,
  decimal,
  decimalInput,
  stringList,
  integers,
  integerList,
  decimals,
};

// The kind's name ("bool" for boolean); labels the placeholder of a kind without a form field.
std::string_view configMapTypeName(ConfigMapTypes type);

}  // namespace zorv
