/*
 * Reads a cover image out of a data URI, checking form, image type and estimated size before
 * anything is decoded.
 */
#include "import_export/epub_image.h"

#include "documents/base64.h"

namespace zorv {

std::optional<EpubImage> epubImageFromDataUri(std::string_view dataUri) {
  const std::size_t comma = dataUri.find(',');
  if (comma == std::string_view::npos || dataUri.find(',', comma + 1) != std::string_view::npos)
    return std::nullopt;
  constexpr std::string_view kPrefix = "data:";
  constexpr std::string_view kSuffix = ";base64";
  std::string_view header = dataUri.substr(0, comma);
  if (!header.starts_with(kPrefix) || !header.ends_with(kSuffix))
    return std::nullopt;
  // The subtraction cannot wrap: the prefix ends in ":" and the suffix has none, so the two cannot
  // overlap in a header that passed both tests.
  header = header.substr(kPrefix.size(), header.size() - kPrefix.size() - kSuffix.size());
  const std::optional<ImageMimeType> kind = ImageMimeType::byType(header);
  if (!kind)
    return std::nullopt;
  // Four characters give at most three bytes and padding can take off two, hence the slack of 2 in
  // the estimate; the exact size is tested after decoding.
  const std::string_view payload = dataUri.substr(comma + 1);
  // Checked before decoding, so an oversized text is never decoded at all.
  if (payload.size() / 4 * 3 > kMaxCoverBytes + 2)
    return std::nullopt;
  std::optional<std::string> bytes = decodeBase64(payload);
  if (!bytes || bytes->size() > kMaxCoverBytes)
    return std::nullopt;
  return EpubImage{.bytes = std::move(*bytes), .kind = *kind};
}

}  // namespace zorv
