#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// The namespaces of translation keys in loading order; a key's first dotted segment names one,
// and each has its own file i18n/<language>/<namespace>.yaml.
inline constexpr std::array<std::string_view, 7> kTranslationNamespaces = {
    "app", "auth", "doc", "drop", "flow", "data", "info"};

// The stored key of a looked-up key: a key whose first dotted segment names no namespace
// ("Clear google storage") is an application text, kept at the top of app.yaml.
std::string translationKey(std::string_view key);

// Named parameters of a text, filled into its "{name}" placeholders.
using TrParams = std::map<std::string, std::string>;

using TranslationTexts = std::map<std::string, std::string, std::less<>>;

// Reads one namespace file into full keys: "minLen" under "crypt" in app.yaml becomes
// "app.crypt.minLen" (nested maps and dotted keys both work). An empty file has no keys. None
// when the file is missing or unreadable, is not valid YAML, its top level is not a map, or a
// value is neither a map nor a text.
std::optional<TranslationTexts> loadTranslationFile(const std::filesystem::path& file,
                                                    std::string_view ns);

// Replaces each "{name}" whose name is in `params` by its value, inserted as plain text: values
// are never scanned for placeholders. Any other brace stays as written.
std::string fillPlaceholders(std::string_view text, const TrParams& params);

// The texts of one language.
class Translations {
 public:
  // No texts at all: every lookup is a missing key.
  Translations() = default;

  // Loads every namespace from `i18nDir`/<languageCode>/. A namespace that cannot be loaded
  // there comes from `settingsLanguage` instead, and stays empty if that fails too.
  static Translations load(const std::filesystem::path& i18nDir, const std::string& languageCode,
                           const std::string& settingsLanguage);

  // The text of `key` with `params` filled in. A missing key logs the "--- Missing Key" debug
  // line and gives the key itself.
  std::string tr(std::string_view key, const TrParams& params = {}) const;
  bool contains(std::string_view key) const {
    return texts_.find(translationKey(key)) != texts_.end();
  }

  const std::string& languageCode() const { return languageCode_; }
  const TranslationTexts& texts() const { return texts_; }

 private:
  std::string languageCode_ = "en";
  TranslationTexts texts_;
};

// The texts the whole application shows; replaced when the language changes.
void setCurrentTranslations(Translations translations);
const Translations& currentTranslations();
std::string tr(std::string_view key, const TrParams& params = {});

}  // namespace zorv
