#pragma once

#include <optional>
#include <string_view>

#include "documents/json.h"

namespace zorv {

// Kinds of user documents; only drop and flow have stores and records.
enum class DocType { drop, flow, audio };
// Kinds of drops.
enum class DropType { text, list };
// Kinds of internal records; they name the account and sync stores.
enum class DocInnerType { auth, sync };

// Members are written to JSON and to store names by their names.
std::string_view docTypeName(DocType type);
std::string_view dropTypeName(DropType type);
std::string_view docInnerTypeName(DocInnerType type);

// The member whose name equals the text exactly, or none.
std::optional<DocType> docTypeFromName(std::string_view name);

// Text or null (else TypeError); the member of that name, text for null and unknown names.
DropType dropTypeFromString(const Json& value);

}  // namespace zorv
