#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// Standard Base64 (alphabet A-Z a-z 0-9 + /) with padding and without line breaks. Throws
// std::length_error when the text would exceed INT_MAX characters.
std::string encodeBase64(std::string_view bytes);

// Strict: the empty text, white space, a missing or misplaced "=", any character outside the
// alphabet or a text other than the one encodeBase64 writes for the bytes (padding bits not
// zero) gives none.
std::optional<std::string> decodeBase64(std::string_view text);
// The same, written into `bytes` so that a caller decoding many texts reuses one buffer; false
// where decodeBase64 gives none.
bool decodeBase64Into(std::string_view text, std::string& bytes);

// A message as a shell or an editor hands it over: the line feeds, carriage returns and spaces
// at its end dropped (Base64 has no white space).
std::string withoutTrailingBlanks(std::string text);

}  // namespace zorv
