#include "documents/delta_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "documents/text_helpers.h"
#include "documents/unicode_text.h"

namespace zorv {
namespace {

std::string concatenatedInserts(const std::vector<Json>& ops) {
  std::size_t size = 0;
  for (const Json& op : ops) {
    if (const std::string* text = deltaInsertedText(op))
      size += text->size();
  }
  std::string text;
  text.reserve(size);
  for (const Json& op : ops) {
    if (const std::string* inserted = deltaInsertedText(op))
      text += *inserted;
  }
  return text;
}

}  // namespace

const std::string* deltaInsertedText(const Json& op) {
  if (!op.is_object())
    return nullptr;
  const auto it = op.find("insert");
  if (it == op.end() || !it->is_string())
    return nullptr;
  return it->get_ptr<const std::string*>();
}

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

bool LeadingLines::add(std::string_view piece) {
  if (complete_)
    return false;
  if (!started_) {
    const std::string_view trimmed = trimWhiteSpace(piece);
    if (trimmed.empty())
      return true;
    piece.remove_prefix(static_cast<std::size_t>(trimmed.data() - piece.data()));
    started_ = true;
  }
  while (true) {
    const std::size_t end = piece.find('\n');
    const std::string_view part = piece.substr(0, end);
    // Only the code points the line keeps are read; the rest is skipped to the line feed.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(part.data());
    const auto length = static_cast<std::int64_t>(part.size());
    std::int64_t cut = 0;
    for (; chars_ < maxLineChars_ && cut < length; ++chars_)
      U8_FWD_1(bytes, cut, length);
    lines_.append(part.substr(0, static_cast<std::size_t>(cut)));
    if (end == std::string_view::npos)
      break;
    if (++line_ == maxLines_) {
      complete_ = true;
      return false;
    }
    lines_ += '\n';
    chars_ = 0;
    piece.remove_prefix(end + 1);
  }
  // The last line is cut already: what follows it cannot show. White space at the end of the
  // text is trimmed from the lines anyway.
  complete_ = line_ + 1 == maxLines_ && chars_ >= maxLineChars_;
  return !complete_;
}

std::string LeadingLines::text() const {
  return std::string(trimWhiteSpace(lines_));
}

std::string deltaToSimplifiedText(const std::vector<Json>& ops) {
  // simplifyString drops all white space, so trimming first would only cost a copy.
  return simplifyString(concatenatedInserts(ops));
}

}  // namespace zorv
