#include "storage/record_index.h"

#include <simdjson.h>

#include <optional>
#include <string>

namespace zorv {
namespace {

// --- nlohmann form ---

std::optional<FieldValue> fieldValue(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return FieldValue(nullptr);
    case Json::value_t::boolean:
      return FieldValue(value.get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return FieldValue(value.get<double>());
    case Json::value_t::string:
      return FieldValue(value.get<std::string>());
    case Json::value_t::array: {
      std::vector<std::string> texts;
      texts.reserve(value.size());
      for (const Json& element : value) {
        if (!element.is_string())
          return std::nullopt;
        texts.push_back(element.get<std::string>());
      }
      return FieldValue(std::move(texts));
    }
    default:
      return std::nullopt;
  }
}

void addMembers(const Json& object, const std::string& prefix, bool descend,
                std::vector<IndexedField>& fields) {
  for (const auto& [name, value] : object.items()) {
    if (value.is_object()) {
      if (descend)
        addMembers(value, prefix + name + ".", false, fields);
    } else if (auto field = fieldValue(value)) {
      fields.push_back(IndexedField{prefix + name, std::move(*field)});
    }
  }
}

// --- simdjson form ---

std::optional<FieldValue> fieldValue(const simdjson::dom::element& value) {
  using simdjson::dom::element_type;
  switch (value.type()) {
    case element_type::NULL_VALUE:
      return FieldValue(nullptr);
    case element_type::BOOL:
      return FieldValue(bool(value.get_bool().value_unsafe()));
    case element_type::INT64:
    case element_type::UINT64:
    case element_type::DOUBLE:
      return FieldValue(value.get_double().value_unsafe());
    case element_type::STRING:
      return FieldValue(std::string(value.get_string().value_unsafe()));
    case element_type::ARRAY: {
      std::vector<std::string> texts;
      const simdjson::dom::array array = value.get_array().value_unsafe();
      for (const simdjson::dom::element element : array) {
        if (element.type() != element_type::STRING)
          return std::nullopt;
        texts.emplace_back(element.get_string().value_unsafe());
      }
      return FieldValue(std::move(texts));
    }
    default:
      return std::nullopt;
  }
}

void addMembers(const simdjson::dom::object& object, const std::string& prefix, bool descend,
                std::vector<IndexedField>& fields) {
  for (const auto member : object) {
    if (member.value.type() == simdjson::dom::element_type::OBJECT) {
      if (descend) {
        addMembers(member.value.get_object().value_unsafe(), prefix + std::string(member.key) + ".",
                   false, fields);
      }
    } else if (auto field = fieldValue(member.value)) {
      fields.push_back(IndexedField{prefix + std::string(member.key), std::move(*field)});
    }
  }
}

}  // namespace

std::vector<IndexedField> indexFields(const Json& value) {
  std::vector<IndexedField> fields;
  if (value.is_object())
    addMembers(value, "", true, fields);
  return fields;
}

std::vector<IndexedField> indexFields(const simdjson::dom::element& value) {
  std::vector<IndexedField> fields;
  if (value.type() == simdjson::dom::element_type::OBJECT) {
    const simdjson::dom::object object = value.get_object().value_unsafe();
    addMembers(object, "", true, fields);
  }
  return fields;
}

}  // namespace zorv
