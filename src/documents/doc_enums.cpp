/*
 * Converts the document enums to their stored names and back through arrays indexed by enumerator
 * value.
 */
#include "documents/doc_enums.h"

#include <array>
#include <cstddef>
#include <string>

#include "runtime/errors.h"

namespace zorv {

namespace {

// The order must match the enumerators: DocType::flow has the value 1 and so reads entry 1. A
// reordered enum without the same change here would write wrong names.
constexpr std::array<std::string_view, 3> kDocTypeNames = {"drop", "flow", "audio"};
constexpr std::array<std::string_view, 2> kDropTypeNames = {"text", "list"};
constexpr std::array<std::string_view, 2> kDocInnerTypeNames = {"auth", "sync"};

}  // namespace

std::string_view docTypeName(DocType type) {
  // at() throws std::out_of_range for a value cast from outside the enum instead of reading past
  // the array.
  return kDocTypeNames.at(static_cast<std::size_t>(type));
}

std::string_view dropTypeName(DropType type) {
  return kDropTypeNames.at(static_cast<std::size_t>(type));
}

std::string_view docInnerTypeName(DocInnerType type) {
  return kDocInnerTypeNames.at(static_cast<std::size_t>(type));
}

std::optional<DocType> docTypeFromName(std::string_view name) {
  for (std::size_t i = 0; i < kDocTypeNames.size(); ++i) {
    if (kDocTypeNames[i] == name)
      return static_cast<DocType>(i);
  }
  return std::nullopt;
}

DropType dropTypeFromString(const Json& value) {
  if (value.is_null())
    return DropType::text;
  if (!value.is_string()) {
    throw TypeError(std::string("\"type\" must be text or null, not ") + value.type_name());
  }
  const auto& name = value.get_ref<const std::string&>();
  // Only "list" needs a test, because text is also the fallback; the match is case-sensitive.
  return name == dropTypeName(DropType::list) ? DropType::list : DropType::text;
}

}  // namespace zorv
