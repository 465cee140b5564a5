#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "documents/json.h"

namespace zorv {

// Readers for the members of a JSON object that records share. A wrong kind of value throws
// TypeError naming the key; "missing" and null are the same everywhere.

// Throws TypeError unless the value is an object; `what` names the record in the message.
const Json& requireObject(const Json& value, std::string_view what);

// The member under the key, or null when absent. The value must be an object.
const Json& member(const Json& object, const std::string& key);

// Text; missing or null gives the empty text.
std::string textOrEmpty(const Json& object, const std::string& key);
// Text or none.
std::optional<std::string> textOrNull(const Json& object, const std::string& key);
// A boolean; missing or null gives false.
bool boolOrFalse(const Json& object, const std::string& key);

// A JSON null for none, the text otherwise.
Json nullableText(const std::optional<std::string>& text);

}  // namespace zorv
