/*
 * Maps an export kind to its MIME type, file extension and zip flag through one constant table.
 */
#include "import_export/app_mime_types.h"

#include <array>

namespace zorv {
namespace {

struct Kind {
  std::string_view mimeType;
  std::string_view extension;
  bool isZip;
};

// Rows are found by the enumerator's numeric value, so their order must match AppMimeTypes: json
// is row 0, docx row 9. A new enumerator needs its row at the same position.
constexpr std::array<Kind, 10> kKinds{{
    {"application/json", "json", false},
    {"application/zip", "json.zip", true},
    {"text/plain", "txt", false},
    {"application/zip", "txt.zip", true},
    {"text/markdown", "md", false},
    {"application/zip", "md.zip", true},
    {"text/html", "html", false},
    {"application/zip", "html.zip", true},
    {"application/epub+zip", "epub", false},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx", false},
}};

const Kind& kindOf(AppMimeTypes kind) {
  // at() throws for a value beyond the table.
  return kKinds.at(static_cast<std::size_t>(kind));
}

}  // namespace

std::string_view mimeType(AppMimeTypes kind) {
  return kindOf(kind).mimeType;
}

std::string_view extension(AppMimeTypes kind) {
  return kindOf(kind).extension;
}

bool isZip(AppMimeTypes kind) {
  return kindOf(kind).isZip;
}

}  // namespace zorv
