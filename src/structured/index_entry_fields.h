#pragma once

#include <string>
#include <string_view>

#include "documents/json.h"

namespace zorv {

// Tolerant readers of one list entry's members, shared by the editor model and the tables.

// The member's value, or null when it is missing, null or the entry is not an object.
const Json* indexEntryField(const Json& entry, std::string_view key);
// Missing and null read as "", other kinds as their text form.
std::string indexEntryText(const Json& entry, std::string_view key);
// Ticked only when "check" is the boolean true.
bool isIndexEntryTicked(const Json& entry);

}  // namespace zorv
