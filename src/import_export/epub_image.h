#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "import_export/image_mime_type.h"

namespace zorv {

// The cover image of a book.
struct EpubImage {
  std::string bytes;
  ImageMimeType kind;
};

// A cover larger than this is left out rather than carried into every copy of the book.
constexpr std::size_t kMaxCoverBytes = 10 * 1024 * 1024;

// "data:image/<gif|jpeg|png|svg+xml|webp>;base64,<standard Base64>" as an image; anything else,
// a text that does not decode, or more than kMaxCoverBytes of image gives none.
std::optional<EpubImage> epubImageFromDataUri(std::string_view dataUri);

}  // namespace zorv
