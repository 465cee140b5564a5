/*
 * Checks how a system locale name becomes a language tag, and how that tag joins the interface
 * languages on offer.
 */
#include "app/book_languages.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

// The encoding and modifier are cut off and the case is normalised. An unusable region is dropped
// alone, but an unusable language leaves nothing.
TEST(BookLanguagesTest, LocaleNamesBecomeLanguageTags) {
  for (const auto& [name, tag] : std::vector<std::pair<std::string, std::string>>{
           {"de_AT.UTF-8@euro", "de-AT"},
           {"ru_RU.UTF-8", "ru-RU"},
           {"fr", "fr"},
           {"EN_us", "en-US"},
           {"C", ""},
           {"C.UTF-8", ""},
           {"POSIX", ""},
           {"", ""},
           {"x_1", ""},
           {"de_123", "de"},
       }) {
    EXPECT_EQ(localeLanguageTag(name), tag) << name;
  }
}

// Labels follow the last argument's language. A system language already listed, or "C", adds no
// entry.
TEST(BookLanguagesTest, OffersTheInterfaceLanguagesThenTheSystemOne) {
  const auto options = bookLanguageOptions({"en", "ru"}, "de_DE.UTF-8", "en");
  std::vector<std::string> keys;
  for (const auto& [key, label] : options)
    keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"en", "ru", "de-DE"}));
  EXPECT_EQ(options.find("ru")->second, "Russian");
  EXPECT_EQ(options.find("de-DE")->second, "German (Germany)");
  EXPECT_EQ(bookLanguageOptions({"en", "ru"}, "ru", "ru").find("ru")->second, "русский");
  EXPECT_EQ(bookLanguageOptions({"en", "ru"}, "C", "en").size(), 2u);
}

}  // namespace
}  // namespace zorv
