/*
 * Keeps settings as raw texts in a list parallel to the field definitions and parses them only
 * when they are read. A typed read finds the field, takes its text and hands both to a switch that
 * picks the parser for the field's kind. The typed JSON goes through that same read, while the
 * config JSON and the plain listing use the stored texts unparsed. Lookups scan the fields in
 * order, so the first of two equal names wins.
 */
#include "documents/config_map.h"

#include <utility>

#include "documents/config_map_utils.h"

namespace zorv {

namespace {

// Lifts a parser's result into the variant and passes none through, so an unreadable text never
// becomes a default value.
template <typename T>
std::optional<ConfigMapValue> wrap(std::optional<T> value) {
  if (!value)
    return std::nullopt;
  return ConfigMapValue(std::move(*value));
}

std::optional<ConfigMapValue> readAs(ConfigMapTypes type, const std::string& text) {
  switch (type) {
    case ConfigMapTypes::string:
    case ConfigMapTypes::multiline:
    case ConfigMapTypes::select:
      return wrap(ConfigMapUtils::parseString(text));
    case ConfigMapTypes::boolean:
    case ConfigMapTypes::checkbox:
      // This parser cannot fail: a text other than "true" reads as false, not as none.
      return ConfigMapValue(ConfigMapUtils::parseBool(text));
    case ConfigMapTypes::integer:
    case ConfigMapTypes::integerInput:
      return wrap(ConfigMapUtils::parseInt(text));
    case ConfigMapTypes::decimal:
    case ConfigMapTypes::decimalInput:
      return wrap(ConfigMapUtils::parseDouble(text));
    case ConfigMapTypes::strings:
    case ConfigMapTypes::stringList:
      return wrap(ConfigMapUtils::parseStringList(text));
    case ConfigMapTypes::integers:
    case ConfigMapTypes::integerList:
      return wrap(ConfigMapUtils::parseIntList(text));
    case ConfigMapTypes::decimals:
      return wrap(ConfigMapUtils::parseDoubleList(text));
  }
  // The switch covers every declared kind, so only a value outside the enum gets here.
  return std::nullopt;
}

}  // namespace

// The values are sized from the member fields_, not from the parameter, which has already been
// moved from. This relies on fields_ being declared before values_.
ConfigMap::ConfigMap(std::vector<ConfigMapItem> fields, const Json& stored)
    : fields_(std::move(fields)), values_(fields_.size()) {
  initConfigJson(stored);
}

void ConfigMap::initConfigJson(const Json& stored) {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    // Cleared before any check, so a missing member or a non-object leaves no old value behind.
    values_[i].reset();
    if (!stored.is_object())
      continue;
    const auto member = stored.find(fields_[i].name);
    if (member == stored.end() || member->is_null())
      continue;
    // The number 5 and the string "5" both end up as the text 5; a string loses its outer quotes
    // here.
    values_[i] = member->is_string() ? member->get<std::string>() : member->dump();
  }
}

const ConfigMapItem* ConfigMap::fieldByName(std::string_view name) const {
  for (const auto& field : fields_) {
    if (field.name == name)
      return &field;
  }
  return nullptr;
}

std::optional<std::string> ConfigMap::getString(std::string_view name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].name == name)
      return values_[i];
  }
  return std::nullopt;
}

std::optional<ConfigMapValue> ConfigMap::get(std::string_view name) const {
  const ConfigMapItem* field = fieldByName(name);
  const auto text = getString(name);
  if (field == nullptr || !text)
    return std::nullopt;
  return readAs(field->type, *text);
}

void ConfigMap::setNulStr(std::string_view name, std::optional<std::string> text) {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].name == name) {
      // The text is stored unchecked; one that does not fit the field's kind shows up later as
      // none from get.
      values_[i] = std::move(text);
      return;
    }
  }
}

std::vector<ConfigMapItem> ConfigMap::fields(bool present) const {
  std::vector<ConfigMapItem> result;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (values_[i].has_value() == present)
      result.push_back(fields_[i]);
  }
  return result;
}

Json ConfigMap::toJson() const {
  Json json = Json::object();
  for (const auto& field : fields_) {
    const auto value = get(field.name);
    // An absent value and an unreadable one both become null here, so the stored text cannot be
    // recovered from this form.
    json[field.name] = value ? configMapValueJson(*value) : Json(nullptr);
  }
  return json;
}

Json ConfigMap::toConfigJson() const {
  Json json = Json::object();
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    // Tests for presence only: an empty text is written, and initConfigJson reads the result back
    // to the same values.
    if (values_[i])
      json[fields_[i].name] = *values_[i];
  }
  return json;
}

std::string ConfigMap::toString() const {
  std::string text;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (!values_[i] || values_[i]->empty())
      continue;
    if (!text.empty())
      text += '\n';
    text += fields_[i].name + ": " + *values_[i];
  }
  return text;
}

Json configMapValueJson(const ConfigMapValue& value) {
  return std::visit([](const auto& typed) { return Json(typed); }, value);
}

}  // namespace zorv
