/*
 * Divides the character count by the sheet size and has ICU write the quotient with one decimal.
 */
#include "documents/author_sheets.h"

#include <unicode/decimfmt.h>
#include <unicode/unistr.h>

#include <memory>

#include "documents/unicode_text.h"

namespace zorv {

std::string formatAuthorSheets(std::int64_t characters) {
  const double sheets = static_cast<double>(characters) / kCharactersPerAuthorSheet;
  UErrorCode status = U_ZERO_ERROR;
  auto symbols = std::make_unique<icu::DecimalFormatSymbols>(defaultIcuLocale(), status);
  // The format takes ownership of the released symbols.
  icu::DecimalFormat format(icu::UnicodeString("#,###.0"), symbols.release(), status);
  // The fallback ignores the locale: 100,000 characters give "2.500000".
  if (U_FAILURE(status))
    return std::to_string(sheets);
  icu::UnicodeString text;
  format.format(sheets, text);
  std::string utf8;
  text.toUTF8String(utf8);
  return utf8;
}

}  // namespace zorv
