#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zorv {

// The largest image file a book cover may come from.
inline constexpr std::size_t kCoverImageMaxBytes = 10 * 1024 * 1024;

enum class CoverImageError {
  unreadable,  // missing, a folder, or the read failed
  tooLarge,    // over kCoverImageMaxBytes
  notAnImage,  // not a GIF, JPEG, PNG, SVG or WebP file by its content
};

// The MIME type of image bytes judged by their content, never by a file name: "image/gif",
// "image/jpeg", "image/png", "image/svg+xml" or "image/webp"; none for anything else.
std::optional<std::string> coverImageMimeType(std::string_view bytes);

// The file as a "data:<type>;base64,<data>" text, the form book covers are stored in. Reads at
// most one byte more than the limit, so a huge file costs nothing.
std::variant<std::string, CoverImageError> coverImageDataUri(const std::filesystem::path& file);

// The MIME type and bytes of a stored cover; none when the text is no base64 data URI of one of
// the five image kinds.
struct CoverImageBytes {
  std::string mimeType;
  std::string bytes;
};
std::optional<CoverImageBytes> coverImageFromDataUri(std::string_view dataUri);

}  // namespace zorv
