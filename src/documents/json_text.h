#pragma once

#include <string_view>

#include "documents/json.h"

namespace zorv {

// Deeper nesting than any record needs is refused, so hostile input cannot exhaust the stack.
constexpr int kMaxJsonDepth = 256;

// Parses JSON text that comes from outside (standard input, files, the clipboard, a cloud disk).
// Throws FormatError "invalid JSON: ..." for text that is not one JSON value, is not valid
// UTF-8 or nests deeper than kMaxJsonDepth.
Json parseJsonText(std::string_view text);

}  // namespace zorv
