#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "documents/config_map_item.h"
#include "documents/json.h"

namespace zorv {

// A typed value read from a stored text by its field's kind.
using ConfigMapValue =
    std::variant<std::string, bool, std::int64_t, double, std::vector<std::string>,
                 std::vector<std::int64_t>, std::vector<double>>;

// A small settings record: the field definitions, in order, and for each field its stored text
// or none. Only field names are ever stored; a field without a value is absent.
class ConfigMap {
 public:
  explicit ConfigMap(std::vector<ConfigMapItem> fields, const Json& stored = Json::object());

  // Replaces every value by the object's member of the field's name: a text as it is, another
  // value as its JSON text, null or missing as none.
  void initConfigJson(const Json& stored);

  const std::vector<ConfigMapItem>& items() const { return fields_; }
  bool available(std::string_view name) const { return fieldByName(name) != nullptr; }
  // Null when the name is no field.
  const ConfigMapItem* fieldByName(std::string_view name) const;

  std::optional<std::string> getString(std::string_view name) const;
  // The stored text read as the field's kind; none when absent or unreadable.
  std::optional<ConfigMapValue> get(std::string_view name) const;
  // None removes the value; a name that is no field changes nothing.
  void setNulStr(std::string_view name, std::optional<std::string> text);

  // The fields with a value (present) or without one, in field order.
  std::vector<ConfigMapItem> fields(bool present) const;

  // Every field name mapped to its typed value or null.
  Json toJson() const;
  // Only the fields with a value, mapped to their stored texts.
  Json toConfigJson() const;
  // "name: stored text" per present, non-empty value, one a line.
  std::string toString() const;

 private:
  std::vector<ConfigMapItem> fields_;
  std::vector<std::optional<std::string>> values_;  // by field index
};

// The typed value as JSON.
Json configMapValueJson(const ConfigMapValue& value);

}  // namespace zorv
