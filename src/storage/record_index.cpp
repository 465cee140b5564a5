/*
 * Flattens a record's JSON into path and value pairs, from either the nlohmann or the simdjson
 * form. A call to fields walks the object with addMembers, which turns member values into
 * FieldValue and passes them to add; add collects them in building_, and take hands that out and
 * empties it. The two sets of overloads mirror each other, so a rule changed for one form has to
 * change for the other, or the same record would index differently.
 */
#include "storage/record_index.h"

#include <simdjson.h>

#include <iterator>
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
      // Integers and fractions all become double, so they compare as one type; whole numbers
      // beyond 2^53 can lose their last digit, as 9007199254740993 becomes 9007199254740992.
      return FieldValue(value.get<double>());
    case Json::value_t::string:
      return FieldValue(value.get<std::string>());
    case Json::value_t::array: {
      std::vector<std::string> texts;
      texts.reserve(value.size());
      for (const Json& element : value) {
        // One element that is not a string drops the whole array: ["a", 1] gives no field, while
        // [] gives an empty list.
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

template <typename Add>
void addMembers(const Json& object, std::optional<std::string_view> parent, const Add& add) {
  for (const auto& [name, value] : object.items()) {
    if (value.is_object()) {
      // Only top-level objects are entered: {"options": {"blur": 2, "x": {"y": 1}}} gives
      // "options.blur" and nothing for x.
      if (!parent)
        addMembers(value, name, add);
    } else if (auto field = fieldValue(value)) {
      add(parent, name, std::move(*field));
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
      // get_double converts the two integer kinds as well, and value_unsafe can skip the error
      // check because the case has already fixed the type.
      return FieldValue(value.get_double().value_unsafe());
    case element_type::STRING:
      return FieldValue(std::string(value.get_string().value_unsafe()));
    case element_type::ARRAY: {
      const simdjson::dom::array array = value.get_array().value_unsafe();
      std::vector<std::string> texts;
      texts.reserve(array.size());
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

template <typename Add>
void addMembers(const simdjson::dom::object& object, std::optional<std::string_view> parent,
                const Add& add) {
  for (const auto member : object) {
    if (member.value.type() == simdjson::dom::element_type::OBJECT) {
      if (!parent)
        addMembers(member.value.get_object().value_unsafe(), member.key, add);
    } else if (auto field = fieldValue(member.value)) {
      add(parent, member.key, std::move(*field));
    }
  }
}

}  // namespace

void RecordIndex::add(std::optional<std::string_view> parent, std::string_view name,
                      FieldValue value) {
  path_.clear();
  if (parent)
    path_.append(*parent).push_back('.');
  path_.append(name);
  auto known = known_.find(std::string_view(path_));
  // The shared table is asked only when this index first meets a path. The pointer it gives is
  // then reused for later records, so the table has to keep that string in place.
  if (known == known_.end())
    known = known_.emplace(path_, paths_.intern(path_)).first;
  building_.push_back(IndexedField{known->second, std::move(value)});
}

std::vector<IndexedField> RecordIndex::take() {
  // Built in a reused vector and moved into one of exactly the right size.
  std::vector<IndexedField> fields(std::make_move_iterator(building_.begin()),
                                   std::make_move_iterator(building_.end()));
  // Drops the moved-from values so that the next record starts empty, while the vector keeps its
  // capacity.
  building_.clear();
  return fields;
}

std::vector<IndexedField> RecordIndex::fields(const Json& value) {
  if (value.is_object()) {
    addMembers(value, std::nullopt, [this](auto parent, std::string_view name, FieldValue field) {
      add(parent, name, std::move(field));
    });
  }
  // A value that is not an object gives an empty list.
  return take();
}

std::vector<IndexedField> RecordIndex::fields(const simdjson::dom::element& value) {
  if (value.type() == simdjson::dom::element_type::OBJECT) {
    addMembers(value.get_object().value_unsafe(), std::nullopt,
               [this](auto parent, std::string_view name, FieldValue field) {
                 add(parent, name, std::move(field));
               });
  }
  return take();
}

}  // namespace zorv
