/*
 * Looks up one member of an entry, folding the missing, null and non-object cases into a null
 * pointer that the other two readers build on.
 */
#include "structured/index_entry_fields.h"

#include "documents/text_helpers.h"

namespace zorv {

const Json* indexEntryField(const Json& entry, std::string_view key) {
  if (!entry.is_object())
    return nullptr;
  const auto it = entry.find(key);
  // The pointer leads into the entry itself, so it must not outlive it.
  return it == entry.end() || it->is_null() ? nullptr : &*it;
}

std::string indexEntryText(const Json& entry, std::string_view key) {
  const Json* value = indexEntryField(entry, key);
  return value ? jsonToText(*value) : std::string();
}

bool isIndexEntryTicked(const Json& entry) {
  const Json* check = indexEntryField(entry, "check");
  return check && check->is_boolean() && check->get<bool>();
}

}  // namespace zorv
