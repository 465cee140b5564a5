#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// Bytes a document's base name may take: with the point, the longest extension ("html.zip")
// and the ".part" of the write beside the target it stays under the 255 bytes that Linux file
// systems accept for one name.
constexpr std::size_t kMaxDocumentBaseBytes = 200;

// A file base name from a title, which is outside input: trimmed; path separators, control and
// text-direction characters, ill-formed UTF-8 and the characters that common file systems
// refuse (<>:"|?*) become "_"; leading points and trailing points and spaces go, so the file
// is never hidden and never "." or ".."; a run of points inside becomes "_"; a reserved device
// name gets a "_" in front. Cut to kMaxDocumentBaseBytes at a character boundary. When nothing
// is left, the fallback.
std::string documentBaseName(std::string_view title, std::string_view fallback);

// folder / fileName, or none when the name is not one plain entry of that folder.
std::optional<std::filesystem::path> pathInFolder(const std::filesystem::path& folder,
                                                  std::string_view fileName);

}  // namespace zorv
