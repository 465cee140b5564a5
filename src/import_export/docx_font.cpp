#include "import_export/docx_font.h"

#include <glib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "documents/sha256.h"

namespace zorv {
namespace {

constexpr std::string_view kFontFile = "Roboto-Regular.ttf";
constexpr std::string_view kDebianPath =
    "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";
// Far above any regular text face: a bigger file is no font to embed.
constexpr std::uintmax_t kMaxFontSize = 32u << 20;

std::optional<std::string> readFont(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size < 32 || size > kMaxFontSize)
    return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Catches a file that could not be opened, which would otherwise pass as empty bytes.
  if (!file.good() && !file.eof())
    return std::nullopt;
  return bytes;
}

std::optional<std::filesystem::path> findUnder(const std::filesystem::path& fonts) {
  std::error_code error;
  auto it = std::filesystem::recursive_directory_iterator(
      fonts, std::filesystem::directory_options::skip_permission_denied, error);
  // A missing folder sets error, so the loop does not start and the result is none.
  for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->path().filename() == kFontFile && it->is_regular_file(error))
      return it->path();
  }
  return std::nullopt;
}

std::optional<std::string> findFont() {
  if (auto font = readFont(std::filesystem::path(kDebianPath)))
    return font;
  std::vector<std::filesystem::path> dataDirs = {g_get_user_data_dir()};
  for (const gchar* const* dir = g_get_system_data_dirs(); *dir != nullptr; ++dir)
    dataDirs.emplace_back(*dir);
  for (const auto& dir : dataDirs) {
    if (const auto path = findUnder(dir / "fonts")) {
      // A match that cannot be read does not end the search; the next directory is tried.
      if (auto font = readFont(*path))
        return font;
    }
  }
  return std::nullopt;
}

// The caller must pass a hex digit. Setting bit 0x20 folds the case, so "B" and "b" both give 11.
int hexValue(char c) {
  return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

}  // namespace

const std::optional<std::string>& embeddedSansFont() {
  // A failed search is remembered too: a font installed later is seen only after a restart.
  static const std::optional<std::string> font = findFont();
  return font;
}

std::string docxFontKey(std::string_view font) {
  std::string hex = sha256FromString(font).substr(0, 32);
  for (char& c : hex)
    c = static_cast<char>(c >= 'a' ? c - 32 : c);
  return "{" + hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
         hex.substr(16, 4) + "-" + hex.substr(20) + "}";
}

std::string obfuscateDocxFont(std::string_view font, std::string_view fontKey) {
  std::string digits;
  for (const char c : fontKey) {
    if (c != '{' && c != '}' && c != '-')
      digits += c;
  }
  std::array<unsigned char, 16> key{};
  for (std::size_t i = 0; i < key.size() && 2 * i + 1 < digits.size(); ++i) {
    // Filled from the back: the key's first two digits become key[15], its last two key[0].
    key[key.size() - 1 - i] =
        static_cast<unsigned char>(hexValue(digits[2 * i]) * 16 + hexValue(digits[2 * i + 1]));
  }
  std::string obfuscated(font);
  for (std::size_t i = 0; i < 32 && i < obfuscated.size(); ++i)
    obfuscated[i] = static_cast<char>(static_cast<unsigned char>(obfuscated[i]) ^ key[i % 16]);
  return obfuscated;
}

}  // namespace zorv
