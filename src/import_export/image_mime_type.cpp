/*
 * Keeps the supported image kinds in one static table, so the span from all() stays valid, and
 * finds a kind by MIME type.
 */
#include "import_export/image_mime_type.h"

#include <array>

namespace zorv {

std::span<const ImageMimeType> ImageMimeType::all() {
  static constexpr std::array<ImageMimeType, 5> kKinds{{
      {"image/gif", "gif"},
      {"image/jpeg", "jpeg"},
      {"image/png", "png"},
      {"image/svg+xml", "svg"},
      {"image/webp", "webp"},
  }};
  return kKinds;
}

std::optional<ImageMimeType> ImageMimeType::byType(std::string_view mimeType) {
  for (const ImageMimeType& kind : all()) {
    // Compared byte for byte: "image/PNG" finds nothing.
    if (kind.mimeType == mimeType)
      return kind;
  }
  return std::nullopt;
}

}  // namespace zorv
