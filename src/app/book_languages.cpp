/*
 * Builds the choice of book languages from the interface languages plus the one derived from the
 * system locale. The locale name is first reduced to a language tag, and ICU then turns each tag
 * into a readable name in the display language. Each option pairs a tag with that name.
 */
#include "app/book_languages.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cctype>

namespace zorv {

namespace {

bool isLetters(std::string_view text, std::size_t min, std::size_t max) {
  if (text.size() < min || text.size() > max)
    return false;
  for (const char c : text) {
    if (!std::isalpha(static_cast<unsigned char>(c)))
      return false;
  }
  return true;
}

// Falls back to the tag itself when ICU rejects it or gives an empty name, so a non-empty tag
// never ends up with a blank label.
std::string displayName(const std::string& tag, std::string_view displayLanguage) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
  if (U_FAILURE(status))
    return tag;
  icu::UnicodeString name;
  locale.getDisplayName(icu::Locale(std::string(displayLanguage).c_str()), name);
  std::string text;
  name.toUTF8String(text);
  return text.empty() ? tag : text;
}

}  // namespace

std::string localeLanguageTag(std::string_view localeName) {
  const std::string_view name = localeName.substr(0, localeName.find_first_of(".@"));
  const std::string_view language = name.substr(0, name.find('_'));
  if (!isLetters(language, 2, 3) || language == "C")
    return "";
  std::string tag;
  for (const char c : language)
    tag += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (const auto underscore = name.find('_'); underscore != std::string_view::npos) {
    const std::string_view territory = name.substr(underscore + 1);
    // A territory that is not two letters is dropped and the language kept: "es_419" gives "es".
    if (isLetters(territory, 2, 2)) {
      tag += '-';
      for (const char c : territory)
        tag += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return tag;
}

ConfigMapOptions bookLanguageOptions(const std::vector<std::string>& appLanguages,
                                     std::string_view systemLocale,
                                     std::string_view displayLanguage) {
  ConfigMapOptions options;
  for (const std::string& language : appLanguages)
    options.set(language, displayName(language, displayLanguage));
  const std::string system = localeLanguageTag(systemLocale);
  // An empty tag, as "C" gives, adds nothing.
  if (!system.empty() && !options.contains(system))
    options.set(system, displayName(system, displayLanguage));
  return options;
}

}  // namespace zorv
