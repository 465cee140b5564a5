#include "documents/app_rules.h"

#include "documents/unicode_text.h"

namespace zorv {
namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool isLetterOrDigitChar(char32_t c) {
  return c <= kMaxCodePoint && isLetterOrDigit(static_cast<UChar32>(c));
}

}  // namespace

const TextSet& appLangs() {
  static const TextSet langs{"en", "ru"};
  return langs;
}

bool isAllowedAreaChar(char32_t c) {
  return c == U'_' || isLetterOrDigitChar(c);
}

bool isAllowedTagChar(char32_t c) {
  return isAllowedAreaChar(c);
}

// ICU reads "\b" inside a class as a plain "b", already a letter.
bool isAllowedFlowChar(char32_t c) {
  return isLetterOrDigitChar(c);
}

double selectMediaQueryDouble(double windowWidth, double large, double medium, double small) {
  if (windowWidth < 480)
    return small;
  if (windowWidth < 768)
    return medium;
  return large;
}

}  // namespace zorv
