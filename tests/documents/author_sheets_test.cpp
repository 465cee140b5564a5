/*
 * Checks that a character count divided by 40,000 is shown with one decimal and the separators of
 * the default locale, which is set back to English for later tests.
 */
#include "documents/author_sheets.h"

#include <gtest/gtest.h>

#include "documents/locale_settings.h"

namespace zorv {
namespace {

TEST(AuthorSheetsTest, FortyThousandCharactersMakeOneSheetWithOneDecimal) {
  setDefaultLocale("en");
  EXPECT_EQ(formatAuthorSheets(100000), "2.5");
  EXPECT_EQ(formatAuthorSheets(40000), "1.0");
  EXPECT_EQ(formatAuthorSheets(41999), "1.0");  // half-even rounding of 1.049975
  EXPECT_EQ(formatAuthorSheets(50000000), "1,250.0");
  setDefaultLocale("ru");
  EXPECT_EQ(formatAuthorSheets(100000), "2,5");
  setDefaultLocale("en");
}

}  // namespace
}  // namespace zorv
