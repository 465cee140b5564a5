#include "documents/delta_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "documents/text_helpers.h"
#include "documents/unicode_text.h"

namespace zorv {
namespace {

// The text of an operation's insert, or null for embeds, other kinds and malformed operations.
const std::string* insertedText(const Json& op) {
  if (!op.is_object())
    return nullptr;
  const auto it = op.find("insert");
  if (it == op.end() || !it->is_string())
    return nullptr;
  return it->get_ptr<const std::string*>();
}

std::string concatenatedInserts(const std::vector<Json>& ops) {
  std::size_t size = 0;
  for (const Json& op : ops) {
    if (const std::string* text = insertedText(op))
      size += text->size();
  }
  std::string text;
  text.reserve(size);
  for (const Json& op : ops) {
    if (const std::string* inserted = insertedText(op))
      text += *inserted;
  }
  return text;
}

}  // namespace

std::string_view trimWhiteSpace(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int64_t>(text.size());
  std::int64_t start = 0;
  while (start < length) {
    std::int64_t next = start;
    UChar32 c;
    U8_NEXT_OR_FFFD(bytes, next, length, c);
    if (!isWhiteSpace(c))
      break;
    start = next;
  }
  std::int64_t end = length;
  while (end > start) {
    // Back to the lead byte of the last code point; a broken sequence counts as text.
    std::int64_t lead = end - 1;
    while (lead > start && end - lead < 4 && U8_IS_TRAIL(bytes[lead]))
      --lead;
    std::int64_t next = lead;
    UChar32 c;
    U8_NEXT_OR_FFFD(bytes, next, end, c);
    if (next != end || !isWhiteSpace(c))
      break;
    end = lead;
  }
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

std::string deltaToText(const std::vector<Json>& ops) {
  std::string text = concatenatedInserts(ops);
  const std::string_view trimmed = trimWhiteSpace(text);
  const auto start = static_cast<std::size_t>(trimmed.data() - text.data());
  text.resize(start + trimmed.size());
  text.erase(0, start);
  return text;
}

std::string leadingLines(std::string_view text, std::size_t maxLines, std::size_t maxLineChars) {
  std::string_view rest = trimWhiteSpace(text);
  std::string lines;
  for (std::size_t line = 0; line < maxLines; ++line) {
    const std::size_t end = rest.find('\n');
    const std::string_view whole = rest.substr(0, end);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(whole.data());
    const auto length = static_cast<std::int64_t>(whole.size());
    std::int64_t cut = 0;
    for (std::size_t chars = 0; chars < maxLineChars && cut < length; ++chars)
      U8_FWD_1(bytes, cut, length);
    if (line > 0)
      lines += '\n';
    lines.append(whole.substr(0, static_cast<std::size_t>(cut)));
    if (end == std::string_view::npos)
      break;
    rest.remove_prefix(end + 1);
  }
  return std::string(trimWhiteSpace(lines));
}

std::string deltaToLeadingLines(const std::vector<Json>& ops, std::size_t maxLines,
                                std::size_t maxLineChars) {
  // Enough bytes for the lines at their longest (four bytes a code point), so a text of one
  // endless line stops early too.
  const std::size_t enough = maxLines * (maxLineChars * 4 + 1);
  std::string text;
  std::size_t start = std::string::npos;  // where the text after leading white space begins
  std::size_t scanned = 0;
  std::size_t breaks = 0;
  for (const Json& op : ops) {
    const std::string* inserted = insertedText(op);
    if (inserted == nullptr)
      continue;
    text += *inserted;
    if (start == std::string::npos) {
      const std::string_view tail = std::string_view(text).substr(scanned);
      const std::string_view trimmed = trimWhiteSpace(tail);
      if (trimmed.empty()) {
        scanned = text.size();
        continue;
      }
      start = scanned + static_cast<std::size_t>(trimmed.data() - tail.data());
      scanned = start;
    }
    breaks += static_cast<std::size_t>(
        std::count(text.begin() + static_cast<std::ptrdiff_t>(scanned), text.end(), '\n'));
    scanned = text.size();
    if (breaks >= maxLines || text.size() - start >= enough)
      break;
  }
  return leadingLines(text, maxLines, maxLineChars);
}

std::string deltaToSimplifiedText(const std::vector<Json>& ops) {
  // simplifyString drops all white space, so trimming first would only cost a copy.
  return simplifyString(concatenatedInserts(ops));
}

}  // namespace zorv
