/*
 * Turns an image file into a data URI for a book cover. coverImageDataUri reads a bounded number
 * of bytes and has coverImageMimeType name the format from them. Only bytes that pass both the
 * size and the format check are encoded as Base64 under that type.
 */
#include "import_export/cover_image_file.h"

#include <fstream>

#include "documents/base64.h"
#include "import_export/epub_image.h"

namespace zorv {

namespace {

bool isSvg(std::string_view bytes) {
  // Markup that starts with "<" (after a byte-order mark and white space) and names an svg
  // element near its start.
  std::string_view head = bytes.substr(0, 4096);
  if (head.starts_with("\xEF\xBB\xBF"))
    head.remove_prefix(3);
  const auto first = head.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || head[first] != '<')
    return false;
  return head.find("<svg") != std::string_view::npos;
}

}  // namespace

std::optional<std::string> coverImageMimeType(std::string_view bytes) {
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a"))
    return "image/gif";
  if (bytes.starts_with("\xFF\xD8\xFF"))
    return "image/jpeg";
  if (bytes.starts_with("\x89PNG\r\n\x1A\n"))
    return "image/png";
  // RIFF is a container for other formats too, so the form type in bytes 8 to 11 must match as
  // well.
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP")
    return "image/webp";
  if (isSvg(bytes))
    return "image/svg+xml";
  return std::nullopt;
}

std::variant<std::string, CoverImageError> coverImageDataUri(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error))
    return CoverImageError::unreadable;
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return CoverImageError::unreadable;
  std::string bytes(kMaxCoverBytes + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer sets the end and fail bits, which is normal here; only bad()
  // means a failed read.
  if (in.bad())
    return CoverImageError::unreadable;
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() > kMaxCoverBytes)
    return CoverImageError::tooLarge;
  const auto type = coverImageMimeType(bytes);
  if (!type)
    return CoverImageError::notAnImage;
  return "data:" + *type + ";base64," + encodeBase64(bytes);
}

}  // namespace zorv
