#include "import_export/xml_text.h"

#include <algorithm>

#include "documents/unicode_text.h"

namespace zorv {
namespace {

bool isXmlChar(UChar32 c) {
  return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
}

// Plain printable ASCII, the common case, needs no walk through the code points.
bool isPlainAscii(char c) {
  return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

std::string xmlText(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), isPlainAscii))
    return std::string(text);
  std::string clean;
  clean.reserve(text.size());
  forEachCodePoint(text, [&](UChar32 c) {
    if (isXmlChar(c))
      appendUtf8(clean, c);
  });
  return clean;
}

}  // namespace zorv
