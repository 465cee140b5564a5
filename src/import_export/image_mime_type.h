#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace zorv {

// An image kind a book cover may have.
struct ImageMimeType {
  std::string_view mimeType;
  std::string_view extension;

  // GIF, JPEG, PNG, SVG and WebP, in that order.
  static std::span<const ImageMimeType> all();
  // The first kind with exactly this MIME type.
  static std::optional<ImageMimeType> byType(std::string_view mimeType);

  bool operator==(const ImageMimeType&) const = default;
};

}  // namespace zorv
