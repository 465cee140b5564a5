#include "documents/delta_text.h"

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

std::string deltaToSimplifiedText(const std::vector<Json>& ops) {
  // simplifyString drops all white space, so trimming first would only cost a copy.
  return simplifyString(concatenatedInserts(ops));
}

}  // namespace zorv
