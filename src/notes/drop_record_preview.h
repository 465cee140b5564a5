#pragma once

#include <string>
#include <string_view>

namespace zorv {

// dropPreviewText of the drop a record's JSON text holds, parsing only the leading operations
// of the body that the preview shows: the tile of a long drop costs what it shows. Throws what
// decoding throws for a malformed record.
std::string dropRecordPreview(std::string_view json);

}  // namespace zorv
