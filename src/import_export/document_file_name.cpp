/*
 * Turns a document title into a base name that file systems accept, and joins a finished name to a
 * folder. documentBaseName() works in passes whose order matters: unwanted characters become "_",
 * the ends are trimmed, inner runs of points are replaced, the result is cut to size and trimmed
 * again, and reserved names are prefixed last. pathInFolder() does not rely on this and checks
 * whatever name it gets.
 */
#include "import_export/document_file_name.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "documents/delta_text.h"
#include "documents/unicode_text.h"

namespace zorv {
namespace {

// Characters that FAT, NTFS or exFAT refuse in names, and the separators of both worlds.
bool isRefused(UChar32 c) {
  static constexpr std::string_view kRefused = "/\\<>:\"|?*";
  // The range check comes before the narrowing cast: U+012F would otherwise shrink to 0x2F and
  // pass for "/".
  return c < 0x80 && kRefused.find(static_cast<char>(c)) != std::string_view::npos;
}

// Marks that reorder what follows: "exe.pdf" shown backwards would hide a name's real end.
bool isDirectionMark(UChar32 c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

bool isUnwanted(UChar32 c) {
  const auto type = u_charType(c);
  return c == 0xFFFD || isRefused(c) || isDirectionMark(c) || type == U_CONTROL_CHAR ||
         type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// Each run of two or more points becomes one "_"; a single point stays.
std::string replacePointRuns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = i;
    while (end < text.size() && text[end] == '.')
      ++end;
    if (end - i >= 2) {
      out += '_';
      i = end;
    } else if (end > i) {
      out += '.';
      i = end;
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string_view trimPointsAndSpaces(std::string_view text) {
  while (!text.empty() && text.front() == '.')
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == '.' || text.back() == ' '))
    text.remove_suffix(1);
  return text;
}

// Whole characters only: the cut never splits a UTF-8 sequence.
std::string cutToBytes(std::string_view text, std::size_t limit) {
  std::string out;
  // Once a character does not fit, later ones are dropped too; otherwise, with 1 byte left, a
  // 2-byte letter would vanish and an "a" after it still be added.
  bool full = false;
  forEachCodePoint(text, [&](UChar32 c) {
    std::string piece;
    appendUtf8(piece, c);
    full = full || out.size() + piece.size() > limit;
    if (!full)
      out += piece;
  });
  return out;
}

bool isReservedDeviceName(std::string_view name) {
  static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  // Only the part before the first point counts, so "con.notes" is caught as CON.
  const std::string_view stem = name.substr(0, name.find('.'));
  std::string upper(stem);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (std::find(kPlain.begin(), kPlain.end(), upper) != kPlain.end())
    return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
         upper[3] >= '1' && upper[3] <= '9';
}

}  // namespace

std::string documentBaseName(std::string_view title, std::string_view fallback) {
  std::string cleaned;
  forEachCodePoint(trimWhiteSpace(title), [&](UChar32 c) {
    if (isUnwanted(c))
      cleaned += '_';
    else
      appendUtf8(cleaned, c);
  });
  // Trimming first lets leading points vanish: "..a..b" gives "a_b", not "_a_b".
  std::string name = replacePointRuns(trimPointsAndSpaces(cleaned));
  // The cut can leave a point or space at the end, hence the second trim.
  name = std::string(trimPointsAndSpaces(cutToBytes(name, kMaxDocumentBaseBytes)));
  if (name.empty())
    return std::string(fallback);
  // The prefix can push a 200-byte name to 201, so it is cut again.
  if (isReservedDeviceName(name))
    name = cutToBytes("_" + name, kMaxDocumentBaseBytes);
  return name;
}

std::optional<std::filesystem::path> pathInFolder(const std::filesystem::path& folder,
                                                  std::string_view fileName) {
  // The explicit length 2 keeps the NUL in the searched set; a plain literal would end before it.
  if (fileName.empty() || fileName == "." || fileName == ".." ||
      fileName.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
    return std::nullopt;
  std::filesystem::path path = folder / std::filesystem::path(std::string(fileName));
  // The joined path must split back into the same two parts. A folder given with a trailing slash
  // fails this, as parent_path() comes back without it.
  if (path.parent_path() != folder || path.filename() != std::filesystem::path(fileName))
    return std::nullopt;
  return path;
}

}  // namespace zorv
