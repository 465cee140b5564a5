#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zorv {

enum class CoverImageError {
  unreadable,  // missing, a folder, or the read failed
  tooLarge,    // over kMaxCoverBytes, which the book writer would leave out
  notAnImage,  // not a GIF, JPEG, PNG, SVG or WebP file by its content
};

// The MIME type of image bytes judged by their content, never by a file name: "image/gif",
// "image/jpeg", "image/png", "image/svg+xml" or "image/webp"; none for anything else.
std::optional<std::string> coverImageMimeType(std::string_view bytes);

// The file as a "data:<type>;base64,<data>" text, the form book covers are stored in
// (epubImageFromDataUri reads it back). Reads at
// most one byte more than the limit, so a huge file costs nothing.
std::variant<std::string, CoverImageError> coverImageDataUri(const std::filesystem::path& file);

}  // namespace zorv
